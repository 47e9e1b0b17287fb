#pragma once
// Stored key/value settings: integers and booleans by key, kept in one file.
//
// A set changes the value in memory at once and hands a copy of every value
// to a writer thread, which writes the whole file atomically (temporary file
// beside it, flushed to disk, renamed over it), so a crash or a kill never
// leaves it half written. Sets that come while a write runs are coalesced
// into the next write. flush() waits for the writer; going to the
// background, the director's end and the process's exit call it.
//
// Only a regular file (or nothing) at the settings path is read or written;
// a symbolic link is followed and the file it names is the one written. A
// file that was read and does not parse is renamed aside (FILE.corrupt, or
// FILE.corrupt.N when earlier set-aside files are there: they are kept), one
// line on standard error says so, and the settings start empty. A file that
// cannot be used (it cannot be read, it is not a regular file, it is larger
// than kMaxFileSize) is left untouched: one line on standard error says why
// and the run keeps its settings in memory. When the file cannot be written
// the values are kept in memory for the run and one line on standard error
// says so.
//
// Every set reaches the observer (storeInt / storeBool); a store that does
// not reach the file is reported again as unsaved: at once when the file
// cannot be used this run, or when the write that carried it failed.
#include <cstddef>
#include <string>

namespace eng {

class UserDefault {
public:
    // The largest settings file read or written.
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    static UserDefault* getInstance();

    // What the app calls itself (the folder of its default settings file
    // under the user's data directory) and the first line of its settings
    // file. The app gives them before it reads a setting; without a name
    // there is no default file (settings stay in memory) and the first line
    // is "settings 1". A file chosen with setFilePath and already read keeps
    // its values in memory (the next write uses the new first line).
    static void setAppIdentity(const std::string& appName, const std::string& fileHeader);

    // The settings file (default: $XDG_DATA_HOME or ~/.local/share, then
    // APPNAME/settings.txt). It is read at the first get or set after this.
    static void setFilePath(const std::string& path);
    static std::string getFilePath();
    // The default path, worked out from the environment as it is now ("" when
    // the app has given no name).
    static std::string defaultFilePath();

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    bool hasKey(const std::string& key) const;
    // Waits until every set made so far has been written (or its write has
    // failed); reports unsaved stores of failed writes before it returns.
    void flush();
    // Forgets what is in memory and reads the file again (after a flush).
    void reload();

    // For tests and the host: flushes, forgets every setting and the
    // failures already reported, then uses `path`. An empty path keeps the
    // settings in memory only (nothing is read or written); so does
    // setFilePath("").
    static void resetForTests(const std::string& path = "");
};

}  // namespace eng
