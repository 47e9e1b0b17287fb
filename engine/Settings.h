#pragma once
// Stored key/value settings: integers and booleans by key, kept in one file.
// Every set writes the whole file atomically (temporary file, flush, rename),
// so a crash never leaves it half written. A file that cannot be parsed is
// renamed aside (FILE.corrupt, or FILE.corrupt.N when earlier set-aside files
// are there: they are kept), one line on standard error says so, and the
// settings start empty. When the file cannot be written the value is kept in
// memory for the run and one line on standard error says so. Every set
// reaches the observer.
#include <string>

namespace eng {

class UserDefault {
public:
    static UserDefault* getInstance();
    // The settings file (default: $XDG_DATA_HOME or ~/.local/share, then
    // "icecream-game/settings.txt"). Loads it.
    static void setFilePath(const std::string& path);
    static std::string getFilePath();
    // The default path, worked out from the environment as it is now.
    static std::string defaultFilePath();

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    bool hasKey(const std::string& key) const;
    void flush() {}  // every set is already on disk
    // Forgets what is in memory and reads the file again.
    void reload();

    // For tests and the host: forgets every setting and the failures already
    // reported, then uses `path` (loading it). An empty path keeps the
    // settings in memory only (nothing is read or written); so does
    // setFilePath("").
    static void resetForTests(const std::string& path = "");
};

}  // namespace eng
