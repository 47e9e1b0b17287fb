// Stored settings, kept in one text file:
//
//   icecream-game settings 1
//   i <key> <decimal int>
//   b <key> 0|1
//   end
//
// Keys are escaped so that any byte string round-trips: every byte outside
// the printable ASCII range '!'..'~', and '%' itself, is written as %XX
// (upper-case hex). Blanks, '=' and line breaks in keys are thus escaped and
// a line always has exactly two blanks. The "end" line makes a cut-off file
// detectable; a file that does not parse is moved aside to FILE.corrupt (or
// FILE.corrupt.N when an earlier one is there: set-aside files are kept).
//
// Every set rewrites the whole file atomically: FILE.tmp is written, flushed
// to disk and renamed over FILE, so a crash leaves either the old or the new
// contents, never a mixture.
//
// Used from the engine thread only (work from other threads comes through
// the engine-thread queue), so no lock is taken here.
#include "engine/Settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

#include "engine/Observer.h"

namespace eng {
namespace {

const char* const kHeader = "icecream-game settings 1";
const char* const kEnd = "end";

struct Value {
    bool isBool = false;
    int value = 0;
};

// What went wrong when writing; each kind is reported once until a write
// succeeds again.
enum FailureKind : unsigned {
    kFailDirectory = 1u << 0,
    kFailOpen = 1u << 1,
    kFailWrite = 1u << 2,
    kFailRename = 1u << 3,
};

struct SettingsState {
    bool loaded = false;   // the file (or memory-only mode) has been chosen
    std::string path;      // empty: memory only
    std::map<std::string, Value> values;
    unsigned reportedFailures = 0;
};

SettingsState& state() {
    static SettingsState* s = new SettingsState();  // never destroyed
    return *s;
}

void warn(const std::string& line) {
    std::string text = "settings: " + line + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

std::string errorText(int err) { return std::strerror(err); }

std::string defaultPath() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {  // relative values are to be ignored
        base = xdg;
    } else {
        std::string home;
        const char* h = std::getenv("HOME");
        if (h && h[0] != '\0') {
            home = h;
        } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
            home = pw->pw_dir;
        }
        base = home.empty() ? std::string(".") : home + "/.local/share";
    }
    return base + "/icecream-game/settings.txt";
}

// ---- key escaping ----------------------------------------------------------

std::string escapeKey(const std::string& key) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (c >= '!' && c <= '~' && c != '%') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescapeKey(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c >= '!' && c <= '~') {
            out.push_back(static_cast<char>(c));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<int> parseInt(const std::string& text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

// ---- the file format ---------------------------------------------------------

std::string serialize(const std::map<std::string, Value>& values) {
    std::string out = kHeader;
    out += '\n';
    for (const auto& [key, v] : values) {
        out += v.isBool ? "b " : "i ";
        out += escapeKey(key);
        out += ' ';
        out += v.isBool ? (v.value ? "1" : "0") : std::to_string(v.value);
        out += '\n';
    }
    out += kEnd;
    out += '\n';
    return out;
}

// Parses a whole file; nullopt when it is not a complete settings file.
std::optional<std::map<std::string, Value>> parse(const std::string& text) {
    std::map<std::string, Value> values;
    std::size_t pos = 0;
    bool sawHeader = false, sawEnd = false;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) return std::nullopt;  // cut off mid-line
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (sawEnd) return std::nullopt;  // nothing may follow the end line
        if (!sawHeader) {
            if (line != kHeader) return std::nullopt;
            sawHeader = true;
            continue;
        }
        if (line == kEnd) {
            sawEnd = true;
            continue;
        }
        // "T KEY VALUE": the key holds no blank, so the blanks are at 1 and
        // at the last blank of the line.
        if (line.size() < 4 || line[1] != ' ') return std::nullopt;
        std::size_t last = line.rfind(' ');
        if (last <= 1) return std::nullopt;
        std::string keyText = line.substr(2, last - 2);
        if (keyText.find(' ') != std::string::npos) return std::nullopt;
        std::optional<std::string> key = unescapeKey(keyText);
        if (!key) return std::nullopt;
        std::string valueText = line.substr(last + 1);
        Value v;
        if (line[0] == 'i') {
            std::optional<int> n = parseInt(valueText);
            if (!n) return std::nullopt;
            v.value = *n;
        } else if (line[0] == 'b') {
            if (valueText != "0" && valueText != "1") return std::nullopt;
            v.isBool = true;
            v.value = valueText == "1" ? 1 : 0;
        } else {
            return std::nullopt;
        }
        values[*key] = v;
    }
    if (!sawHeader || !sawEnd) return std::nullopt;
    return values;
}

// ---- file access -------------------------------------------------------------

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWholeFile(const std::string& path, std::string& out, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        // A missing file, or a path through something that is not a directory,
        // simply holds no settings yet.
        return (err == ENOENT || err == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
    }
    out.clear();
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

// A free name to set `path` aside under: FILE.corrupt, or FILE.corrupt.N
// when earlier files were set aside already (they are kept, never replaced).
std::string asideName(const std::string& path) {
    std::string aside = path + ".corrupt";
    struct stat sb {};
    for (int n = 1; n <= 999 && ::lstat(aside.c_str(), &sb) == 0; ++n) aside = path + ".corrupt." + std::to_string(n);
    return aside;
}

void setAside(const std::string& path, const std::string& why) {
    std::string aside = asideName(path);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        warn(path + " " + why + "; moved it to " + aside + " and started with default settings");
    } else {
        int err = errno;
        warn(path + " " + why + "; could not move it aside (" + errorText(err) +
             "), started with default settings");
    }
}

// Loads the file at st.path into st.values (which the caller has cleared).
void loadLocked(SettingsState& st) {
    st.loaded = true;
    if (st.path.empty()) return;
    std::string text;
    int err = 0;
    switch (readWholeFile(st.path, text, err)) {
    case ReadResult::Missing:
        return;
    case ReadResult::Failed:
        setAside(st.path, "cannot be read (" + errorText(err) + ")");
        return;
    case ReadResult::Ok:
        break;
    }
    if (text.empty()) return;  // an empty file holds no settings
    std::optional<std::map<std::string, Value>> values = parse(text);
    if (!values) {
        setAside(st.path, "is not a valid settings file");
        return;
    }
    st.values = std::move(*values);
}

// Creates every missing directory above `path`.
bool makeParentDirectories(const std::string& path, int& err) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string dir = path.substr(0, slash);
    for (std::size_t i = 1; i <= dir.size(); ++i) {
        if (i != dir.size() && dir[i] != '/') continue;
        std::string part = dir.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            err = errno;
            return false;
        }
    }
    struct stat sb {};
    if (::stat(dir.c_str(), &sb) != 0) {
        err = errno;
        return false;
    }
    if (!S_ISDIR(sb.st_mode)) {
        err = ENOTDIR;
        return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& data, int& err) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void syncDirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: makes the rename itself durable
    ::close(fd);
}

void reportWriteFailure(SettingsState& st, FailureKind kind, const std::string& what, int err) {
    if (st.reportedFailures & kind) return;
    st.reportedFailures |= kind;
    warn("cannot write " + st.path + ": " + what + " (" + errorText(err) +
         "); changes are kept for this run only");
}

// Writes every value to st.path atomically.
void saveLocked(SettingsState& st) {
    if (st.path.empty()) return;
    int err = 0;
    if (!makeParentDirectories(st.path, err)) {
        reportWriteFailure(st, kFailDirectory, "cannot create its directory", err);
        return;
    }
    std::string tmp = st.path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reportWriteFailure(st, kFailOpen, "cannot create " + tmp, errno);
        return;
    }
    std::string data = serialize(st.values);
    bool ok = writeAll(fd, data, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        reportWriteFailure(st, kFailWrite, "writing " + tmp + " failed", err);
        return;
    }
    if (::rename(tmp.c_str(), st.path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        reportWriteFailure(st, kFailRename, "cannot replace it", err);
        return;
    }
    syncDirectoryOf(st.path);
    st.reportedFailures = 0;  // a later failure is news again
}

void ensureLoadedLocked(SettingsState& st) {
    if (st.loaded) return;
    st.path = defaultPath();
    st.values.clear();
    loadLocked(st);
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    SettingsState& st = state();
    ensureLoadedLocked(st);
    return &instance;
}

void UserDefault::setFilePath(const std::string& path) {
    SettingsState& st = state();
    st.path = path;
    st.values.clear();
    st.reportedFailures = 0;
    loadLocked(st);
}

std::string UserDefault::defaultFilePath() { return defaultPath(); }

std::string UserDefault::getFilePath() {
    SettingsState& st = state();
    ensureLoadedLocked(st);
    return st.path;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    SettingsState& st = state();
    ensureLoadedLocked(st);
    auto it = st.values.find(key);
    return it != st.values.end() ? it->second.value : defaultValue;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    SettingsState& st = state();
    ensureLoadedLocked(st);
    auto it = st.values.find(key);
    return it != st.values.end() ? it->second.value != 0 : defaultValue;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    {
        SettingsState& st = state();
        ensureLoadedLocked(st);
        st.values[key] = Value{false, value};
        saveLocked(st);
    }
    observer()->storeInt(key, value);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    {
        SettingsState& st = state();
        ensureLoadedLocked(st);
        st.values[key] = Value{true, value ? 1 : 0};
        saveLocked(st);
    }
    observer()->storeBool(key, value);
}

bool UserDefault::hasKey(const std::string& key) const {
    SettingsState& st = state();
    ensureLoadedLocked(st);
    return st.values.count(key) != 0;
}

void UserDefault::reload() {
    SettingsState& st = state();
    if (!st.loaded) st.path = defaultPath();
    st.values.clear();
    loadLocked(st);
}

void UserDefault::resetForTests(const std::string& path) {
    setFilePath(path);
}

}  // namespace eng
