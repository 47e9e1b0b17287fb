// Stored settings, kept in one text file:
//
//   HEADER                 (the app's first line, e.g. "NAME settings 1")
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
// The values live on the engine thread (work from other threads comes
// through the engine-thread queue). A set hands a copy of them to the writer
// thread, which rewrites the whole file atomically: FILE.tmp is written,
// flushed to disk and renamed over FILE, so a crash or a kill leaves either
// the old or the new contents, never a mixture. The writer takes the latest
// copy when it is free, so sets made during a write are coalesced into one
// next write. The writer's lock guards only that hand-over and the results.
#include "engine/Settings.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <optional>
#include <thread>

#include "engine/Observer.h"
#include "engine/Queue.h"
#include "engine/SettingsTestSeam.h"

namespace eng {
namespace {

const char* const kDefaultHeader = "settings 1";
const char* const kEnd = "end";
constexpr int kMaxLinkHops = 40;

struct Value {
    bool isBool = false;
    int value = 0;
};

void warn(const std::string& line) {
    std::string text = "settings: " + line + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

std::string errorText(int err) { return std::strerror(err); }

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

std::string serialize(const std::string& header, const std::map<std::string, Value>& values) {
    std::string out = header;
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
std::optional<std::map<std::string, Value>> parse(const std::string& header, const std::string& text) {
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
            if (line != header) return std::nullopt;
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


// ---- the path ------------------------------------------------------------------

std::string defaultPathFor(const std::string& appName) {
    if (appName.empty()) return std::string();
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
    return base + "/" + appName + "/settings.txt";
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// What is at the settings path once symbolic links are followed.
struct Target {
    std::string path;     // the file itself (the path when it is no link)
    bool exists = false;  // something is there (`mode` says what)
    mode_t mode = 0;
    int err = 0;          // non-zero: the path could not be looked at
};

Target resolve(const std::string& path) {
    Target t;
    t.path = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat sb {};
        if (::lstat(t.path.c_str(), &sb) != 0) {
            // Nothing there yet (or a path through something that is not a
            // directory, which the write reports).
            if (errno != ENOENT && errno != ENOTDIR) t.err = errno;
            return t;
        }
        if (!S_ISLNK(sb.st_mode)) {
            t.exists = true;
            t.mode = sb.st_mode;
            return t;
        }
        std::string link(static_cast<std::size_t>(sb.st_size > 0 ? sb.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(t.path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            t.err = n < 0 ? errno : ENAMETOOLONG;
            return t;
        }
        link.resize(static_cast<std::size_t>(n));
        if (link.empty()) {
            t.err = ENOENT;
            return t;
        }
        t.path = link[0] == '/' ? link : directoryOf(t.path) + "/" + link;
    }
    t.err = ELOOP;
    return t;
}

// "is a directory, not a regular file", ...
std::string notRegular(mode_t mode) {
    const char* kind = S_ISDIR(mode)                       ? "a directory"
                       : S_ISFIFO(mode)                    ? "a FIFO"
                       : (S_ISCHR(mode) || S_ISBLK(mode))  ? "a device"
                       : S_ISSOCK(mode)                    ? "a socket"
                                                           : "something else";
    return std::string("is ") + kind + ", not a regular file";
}

// ---- reading -------------------------------------------------------------------

enum class ReadResult { Ok, Missing, Unusable };

// Reads the regular file at `path` (after its links), at most kMaxFileSize
// bytes; `why` says what is wrong when it cannot be used.
ReadResult readSettingsFile(const std::string& path, std::string& out, std::string& why, std::string& target) {
    Target t = resolve(path);
    target = t.path;
    if (t.err != 0) {
        why = "cannot be read (" + errorText(t.err) + ")";
        return ReadResult::Unusable;
    }
    if (!t.exists) return ReadResult::Missing;
    if (!S_ISREG(t.mode)) {
        why = notRegular(t.mode);
        return ReadResult::Unusable;
    }
    // Non-blocking, and no link followed: what was looked at is what is read.
    int fd = ::open(t.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) return ReadResult::Missing;
        why = "cannot be read (" + errorText(err) + ")";
        return ReadResult::Unusable;
    }
    struct stat sb {};
    if (::fstat(fd, &sb) != 0) {
        why = "cannot be read (" + errorText(errno) + ")";
        ::close(fd);
        return ReadResult::Unusable;
    }
    if (!S_ISREG(sb.st_mode)) {  // it changed since it was looked at
        why = notRegular(sb.st_mode);
        ::close(fd);
        return ReadResult::Unusable;
    }
    const std::string tooLarge = "is larger than " + std::to_string(UserDefault::kMaxFileSize) + " bytes";
    if (static_cast<std::uint64_t>(sb.st_size) > UserDefault::kMaxFileSize) {
        ::close(fd);
        why = tooLarge;
        return ReadResult::Unusable;
    }
    out.clear();
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = "cannot be read (" + errorText(errno) + ")";
            ::close(fd);
            return ReadResult::Unusable;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > UserDefault::kMaxFileSize) {  // it grew, or its size lied
            why = tooLarge;
            ::close(fd);
            return ReadResult::Unusable;
        }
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

// ---- writing (on the writer thread) --------------------------------------------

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
    int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: makes the rename itself durable
    ::close(fd);
}

// What went wrong when writing; each kind is reported once until a write
// succeeds again.
enum FailureKind : unsigned {
    kFailDirectory = 1u << 0,
    kFailOpen = 1u << 1,
    kFailWrite = 1u << 2,
    kFailRename = 1u << 3,
    kFailTarget = 1u << 4,
};

struct WriteJob {
    std::string path;
    std::string header;
    std::map<std::string, Value> values;
    std::uint64_t seq = 0;  // the last set it carries
};

struct Failure {
    FailureKind kind;
    std::string what;
    int err;
};

// Writes the job's values to its file atomically; the failure when it fails.
std::optional<Failure> writeSettingsFile(const WriteJob& job) {
    Target t = resolve(job.path);
    if (t.err != 0) return Failure{kFailTarget, "cannot look at it", t.err};
    if (t.exists && !S_ISREG(t.mode)) return Failure{kFailTarget, "it " + notRegular(t.mode), 0};
    int err = 0;
    if (!makeParentDirectories(t.path, err)) return Failure{kFailDirectory, "cannot create its directory", err};
    std::string data = serialize(job.header, job.values);
    if (data.size() > UserDefault::kMaxFileSize)
        return Failure{kFailWrite, "the settings would take more than " + std::to_string(UserDefault::kMaxFileSize) +
                                       " bytes", EFBIG};
    // The temporary file lies beside the file itself (beside a link's
    // target), so the rename replaces that file and keeps the link.
    std::string tmp = t.path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return Failure{kFailOpen, "cannot create " + tmp, errno};
    struct stat sb {};
    bool ok = ::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode);
    if (!ok) err = EINVAL;
    ok = ok && writeAll(fd, data, err);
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
        return Failure{kFailWrite, "writing " + tmp + " failed", err};
    }
    if (::rename(tmp.c_str(), t.path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return Failure{kFailRename, "cannot replace it", err};
    }
    syncDirectoryOf(t.path);
    return std::nullopt;
}

// The writer thread and what it shares with the engine thread.
struct Writer {
    std::mutex mutex;
    std::condition_variable wake;  // a job is waiting
    std::condition_variable done;  // the writer went idle
    bool started = false;
    bool busy = false;
    std::optional<WriteJob> next;  // the latest values not yet taken
    std::uint64_t savedSeq = 0;    // every set up to this one is on disk
    std::uint64_t failedSeq = 0;   // the last write that failed carried sets up to this one
    unsigned reportedFailures = 0;
    std::function<void()> beforeWrite;  // test seam
    int writesStarted = 0;
};

Writer& writer() {
    static Writer* w = new Writer();  // never destroyed: the thread may outlive static destruction
    return *w;
}

void collectWriteResults();

void writerLoop() {
    Writer& w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        w.wake.wait(lock, [&] { return w.next.has_value(); });
        WriteJob job = std::move(*w.next);
        w.next.reset();
        w.busy = true;
        ++w.writesStarted;
        std::function<void()> hook = w.beforeWrite;
        lock.unlock();
        if (hook) hook();
        std::optional<Failure> failure = writeSettingsFile(job);
        lock.lock();
        w.busy = false;
        if (failure) {
            w.failedSeq = job.seq;
            if (!(w.reportedFailures & failure->kind)) {
                w.reportedFailures |= failure->kind;
                warn("cannot write " + job.path + ": " + failure->what +
                     (failure->err ? " (" + errorText(failure->err) + ")" : std::string()) +
                     "; changes are kept for this run only");
            }
            // The engine thread says in its next frame what was not saved.
            postToEngineThread([] { collectWriteResults(); });
        } else {
            w.savedSeq = job.seq;
            w.reportedFailures = 0;  // a later failure is news again
        }
        if (!w.next) w.done.notify_all();
    }
}

void flushWriter() {
    Writer& w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    w.done.wait(lock, [&] { return !w.next && !w.busy; });
}

void forkPrepare() { writer().mutex.lock(); }
void forkParent() { writer().mutex.unlock(); }
// The child has no writer thread: the next set starts its own. Waiters of
// the parent's condition variables do not exist here, so they start afresh.
void forkChild() {
    Writer& w = writer();
    w.started = false;
    w.busy = false;
    w.next.reset();
    new (&w.wake) std::condition_variable();
    new (&w.done) std::condition_variable();
    w.mutex.unlock();
}

// Hands the values to the writer (starting it at the first write).
void submit(WriteJob job) {
    Writer& w = writer();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.started) {
        static const bool once = [] {
            pthread_atfork(forkPrepare, forkParent, forkChild);
            std::atexit(flushWriter);
            return true;
        }();
        (void)once;
        try {
            std::thread(writerLoop).detach();
            w.started = true;
        } catch (const std::system_error& e) {
            // No thread to be had: this write is lost, the next set tries again.
            warn(std::string("cannot start the settings writer (") + e.what() + ")");
            w.failedSeq = job.seq;
            return;
        }
    }
    w.next = std::move(job);
    w.wake.notify_one();
}

// ---- the engine thread's side ---------------------------------------------------

struct Unsaved {
    std::uint64_t seq;
    std::string key;
    Value value;
    bool reported = false;
};

struct SettingsState {
    bool loaded = false;        // the file (or memory-only mode) has been read
    bool explicitPath = false;  // setFilePath chose the path (else the default)
    std::string path;           // empty: memory only
    std::string appName;
    std::string header = kDefaultHeader;
    // False when the file could not be used: the run keeps its values in
    // memory and leaves the file alone.
    bool usable = true;
    std::map<std::string, Value> values;
    std::uint64_t seq = 0;        // sets handed to the writer
    std::deque<Unsaved> unsaved;  // sets not yet known to be on disk
};

SettingsState& state() {
    static SettingsState* s = new SettingsState();  // never destroyed
    return *s;
}

// Drops the sets the writer has saved, reports those whose write failed.
void collectWriteResults() {
    std::uint64_t saved = 0, failed = 0;
    {
        Writer& w = writer();
        std::lock_guard<std::mutex> lock(w.mutex);
        saved = w.savedSeq;
        failed = w.failedSeq;
    }
    SettingsState& st = state();
    while (!st.unsaved.empty() && st.unsaved.front().seq <= saved) st.unsaved.pop_front();
    for (Unsaved& u : st.unsaved) {
        if (u.seq > failed) break;
        if (u.reported) continue;
        u.reported = true;
        observer()->storeUnsaved(u.key, u.value.isBool, u.value.value);
    }
}

void setAside(const std::string& path, const std::string& shown, const std::string& why) {
    std::string aside = asideName(path);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        warn(shown + " " + why + "; moved it to " + aside + " and started with default settings");
    } else {
        int err = errno;
        warn(shown + " " + why + "; could not move it aside (" + errorText(err) +
             "), started with default settings");
    }
}

// Reads the file at st.path into st.values.
void load(SettingsState& st) {
    st.loaded = true;
    st.usable = true;
    st.values.clear();
    if (st.path.empty()) return;
    std::string text, why, target;
    switch (readSettingsFile(st.path, text, why, target)) {
    case ReadResult::Missing:
        return;
    case ReadResult::Unusable:
        st.usable = false;
        warn(st.path + " " + why + "; left it as it is, settings are kept in memory for this run only");
        return;
    case ReadResult::Ok:
        break;
    }
    if (text.empty()) return;  // an empty file holds no settings
    std::optional<std::map<std::string, Value>> values = parse(st.header, text);
    if (!values) {
        setAside(target, st.path, "is not a valid settings file");
        return;
    }
    st.values = std::move(*values);
}

SettingsState& loaded() {
    SettingsState& st = state();
    if (!st.loaded) {
        if (!st.explicitPath) st.path = defaultPathFor(st.appName);
        load(st);
    }
    return st;
}

void waitForWriter() {
    flushWriter();
    collectWriteResults();
}

void store(const std::string& key, Value v) {
    SettingsState& st = loaded();
    st.values[key] = v;
    const bool toFile = !st.path.empty() && st.usable;
    if (toFile) {
        collectWriteResults();
        st.unsaved.push_back({++st.seq, key, v});
        submit(WriteJob{st.path, st.header, st.values, st.seq});
    }
    if (v.isBool) observer()->storeBool(key, v.value != 0);
    else observer()->storeInt(key, v.value);
    if (!st.path.empty() && !st.usable) observer()->storeUnsaved(key, v.isBool, v.value);
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;  // the file is read at the first get or set
    return &instance;
}

void UserDefault::setAppIdentity(const std::string& appName, const std::string& fileHeader) {
    SettingsState& st = state();
    const std::string header = fileHeader.empty() ? std::string(kDefaultHeader) : fileHeader;
    if (st.appName == appName && st.header == header) return;
    waitForWriter();
    st.appName = appName;
    st.header = header;
    // The default file is the app's own: read it. A file chosen by path and
    // already read keeps its values; the next write gives it the app's
    // first line.
    if (!st.explicitPath) st.loaded = false;
}

void UserDefault::setFilePath(const std::string& path) {
    waitForWriter();
    SettingsState& st = state();
    st.explicitPath = true;
    st.path = path;
    st.values.clear();
    st.unsaved.clear();
    st.loaded = false;
    Writer& w = writer();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.reportedFailures = 0;
}

std::string UserDefault::defaultFilePath() { return defaultPathFor(state().appName); }

std::string UserDefault::getFilePath() { return loaded().path; }

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    SettingsState& st = loaded();
    auto it = st.values.find(key);
    return it != st.values.end() ? it->second.value : defaultValue;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    SettingsState& st = loaded();
    auto it = st.values.find(key);
    return it != st.values.end() ? it->second.value != 0 : defaultValue;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) { store(key, Value{false, value}); }

void UserDefault::setBoolForKey(const std::string& key, bool value) { store(key, Value{true, value ? 1 : 0}); }

bool UserDefault::hasKey(const std::string& key) const { return loaded().values.count(key) != 0; }

void UserDefault::flush() { waitForWriter(); }

void UserDefault::reload() {
    waitForWriter();
    SettingsState& st = state();
    st.unsaved.clear();
    st.loaded = false;
    loaded();
}

void UserDefault::resetForTests(const std::string& path) { setFilePath(path); }

namespace settings_seam {

void setBeforeWrite(std::function<void()> hook) {
    Writer& w = writer();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.beforeWrite = std::move(hook);
}

int writesStarted() {
    Writer& w = writer();
    std::lock_guard<std::mutex> lock(w.mutex);
    return w.writesStarted;
}

}  // namespace settings_seam

}  // namespace eng
