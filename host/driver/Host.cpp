/*
 * Turns a command line into options and runs the game headless under the driver, with one line of
 * trace per event. parseHostArgs leans on small strict parsers and reports trouble as text.
 * runHost takes the options, checks the script, sets up the driver and its hooks, launches, plays
 * the script or a fixed stretch of game time, and maps the outcome to an exit status. The
 * recorder's sink writes each event as it comes, and a failed write sets a flag shared with the
 * script run.
 */
#include "host/driver/Host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "engine/Settings.h"
#include "host/driver/Driver.h"
#include "host/driver/Script.h"
#include "host/driver/ScriptedJava.h"
#include "host/driver/Trace.h"

namespace eng::host {
namespace {

constexpr long kMaxFrameSide = 8192;

// Takes decimal digits alone, so a sign, a space or an empty string fails. Nine digits give at
// most 999999999, which fits even a 32-bit long, so strtol cannot overflow. An out-of-range value
// is still stored in out before false is returned.
bool parsePositiveInt(const std::string& s, long maxValue, long& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::strtol(s.c_str(), nullptr, 10);
    return out > 0 && out <= maxValue;
}

bool parseFrame(const std::string& s, Size& out) {
    // For 768x1024 the split is at index 3, giving 768 and 1024. For 1x2x3 the second part is 2x3,
    // which fails the digit check.
    std::size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parsePositiveInt(s.substr(0, x), kMaxFrameSide, w) || !parsePositiveInt(s.substr(x + 1), kMaxFrameSide, h))
        return false;
    out = Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

bool parseDt(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // errno catches overflow such as 1e999, the end pointer catches trailing text as in 0.1s, and
    // isfinite catches the words nan and inf, which strtod accepts.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 1) return false;
    out = static_cast<float>(v);
    // A tiny double such as 1e-60 passes the test above but becomes 0 as a float, so the converted
    // value is tested again.
    return out > 0;
}

bool parseSeed(const std::string& s, std::uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (v > 0xffffffffull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

bool readAll(std::istream& in, std::string& out, std::string& why) {
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        why = "read error";
        return false;
    }
    out = s.str();
    if (out.size() > kMaxScriptBytes) {
        why = "larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    return true;
}

std::string scriptName(const std::string& name) { return name == "-" ? std::string("<stdin>") : shownToken(name); }

}  // namespace

std::string hostUsage() {
    return "usage: game-host [--script FILE|-] [--frame WxH] [--dt SECONDS] [--settings FILE]\n"
           "                 [--assets DIR] [--seed N] [--snapshots DIR]\n"
           "Runs the game headless and prints the trace of what it does on standard output.\n"
           "Without a script it launches and runs 10 s of game time. --snapshots '' writes no snapshots.\n"
           "Exit status: 0 done, 1 the launch failed, 2 a bad command line or script, 3 the trace\n"
           "could not be written.\n";
}

// Reads left to right and stops at the first error, with the options set so far left in the
// result, so look at error first. A repeated option replaces its earlier value. Help does not end
// the loop: a bad option after it still gives an error.
HostArgs parseHostArgs(const std::vector<std::string>& args) {
    HostArgs r;
    HostOptions& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            o.help = true;
            continue;
        }
        // Each name here needs its own branch below; one without a branch would swallow its value
        // silently.
        static const char* const withValue[] = {"--script", "--frame",  "--dt",       "--settings",
                                                "--assets", "--seed",   "--snapshots"};
        bool known = false;
        for (const char* k : withValue) known = known || a == k;
        if (!known) {
            r.error = "unknown option " + shownToken(a);
            return r;
        }
        if (i + 1 >= args.size()) {
            r.error = a + " needs a value";
            return r;
        }
        // The next argument is taken whatever it looks like, so --script --dt names a file called
        // --dt.
        const std::string& v = args[++i];
        if (a == "--script") {
            if (v.empty()) {
                r.error = "--script needs a file name or -";
                return r;
            }
            o.script = v;
        } else if (a == "--frame") {
            if (!parseFrame(v, o.frame)) {
                r.error = "--frame expects WIDTHxHEIGHT in pixels (1.." + std::to_string(kMaxFrameSide) +
                          "), got " + shownToken(v);
                return r;
            }
        } else if (a == "--dt") {
            if (!parseDt(v, o.dt)) {
                r.error = "--dt expects seconds greater than 0 and at most 1, got " + shownToken(v);
                return r;
            }
        } else if (a == "--settings") {
            o.settings = v;
        } else if (a == "--assets") {
            o.assets = v;
        } else if (a == "--seed") {
            std::uint32_t seed = 0;
            if (!parseSeed(v, seed)) {
                r.error = "--seed expects an integer 0..4294967295, got " + shownToken(v);
                return r;
            }
            o.seed = seed;
        } else if (a == "--snapshots") {
            o.snapshots = v;
        }
    }
    return r;
}

bool readScriptSource(const std::string& name, std::string& text, std::string& why) {
    const bool standardInput = name == "-";
    const int fd = standardInput ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    // The reason is already a string before close runs, so close cannot disturb the errno it came
    // from. Descriptor 0 stays open, as it was not opened here.
    auto fail = [&](const std::string& reason) {
        why = reason;
        if (fd >= 0 && !standardInput) ::close(fd);
        return false;
    };
    if (fd < 0) return fail(std::strerror(errno));
    struct stat sb {};
    if (::fstat(fd, &sb) != 0) return fail(errno == EBADF && standardInput ? "standard input is closed" : std::strerror(errno));
    if (S_ISDIR(sb.st_mode)) return fail(std::strerror(EISDIR));
    text.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // Checked after each chunk, so an endless source is dropped at most one buffer, 65536
        // bytes, past the limit. The text then holds what was read so far.
        if (text.size() > kMaxScriptBytes) return fail("larger than " + std::to_string(kMaxScriptBytes) + " bytes");
    }
    if (!standardInput) ::close(fd);
    return true;
}

int runHost(const HostOptions& options, const GameBinding& game, std::istream& in, std::ostream& out,
            std::ostream& err, std::vector<Event>* events) {
    // The script is read and checked before anything runs.
    ParsedScript script;
    if (options.script) {
        std::string text, why;
        const std::string& name = *options.script;
        const bool ok = name == "-" ? readAll(in, text, why) : readScriptSource(name, text, why);
        if (!ok) {
            err << "game-host: cannot read script " << scriptName(name) << ": " << why << "\n";
            return 2;
        }
        script = parseScript(text);
        // The frame count depends on dt as well as on the commands: a wait of 1 s is about 60
        // frames at 1/60 but 1000 at 0.001. A script that parses can therefore still be refused
        // here.
        if (!script.error) script.error = checkFrameBounds(script.commands, options.dt);
        if (script.error) {
            err << "game-host: " << scriptName(name) << ": " << script.error->describe() << "\n";
            return 2;
        }
    } else {
        // The plain run is put as a single Wait command so that the same frame limit covers it.
        ScriptCommand run;
        run.op = ScriptCommand::Op::Wait;
        run.numbers = {options.runWithoutScript};
        if (std::optional<ScriptError> tooLong = checkFrameBounds({run}, options.dt)) {
            err << "game-host: --dt too small for the run without a script: " << tooLong->message << "\n";
            return 2;
        }
    }

    DriverOptions d;
    d.frame = options.frame;
    d.dt = options.dt;
    d.seed = options.seed;
    d.assetDirectory = options.assets;
    d.settingsFile = options.settings;
    d.snapshotDirectory = options.snapshots;
    d.scriptedJava = true;

    Driver driver(d);
    driver.setStateHook(game.stateLine);
    for (const auto& [name, hook] : game.javaEvents) driver.setJavaEventHook(name, hook);
    driver.setResetHook(game.teardown);
    driver.reset();  // a fresh engine and game state, even in-process
    // Streamed, not kept: only a caller that asks for the events keeps them.
    driver.recorder().setKeeping(events != nullptr);
    ScriptedJava::instance().setLogging(false);

    // The trace: once a line cannot be written, the run stops.
    bool traceFailed = false;
    int traceError = 0;
    // Keeps the first failure and its errno; later calls change nothing, so the message names the
    // original cause.
    auto checkTrace = [&] {
        if (!traceFailed && !out) {
            traceFailed = true;
            traceError = errno;
        }
    };
    // The lambda refers to locals and to out, so it must be detached before this function returns.
    // Flushing every line makes a full disk show at the event that hit it. Clearing errno first
    // keeps a stale error out of the message.
    driver.recorder().setSink([&](const Event& e) {
        if (traceFailed) return;
        errno = 0;
        out << formatEvent(e) << '\n' << std::flush;
        checkTrace();
    });
    driver.setAppInitHook(game.appInit);

    int status = 0;
    if (!driver.launch()) {
        err << "game-host: the launch failed\n";
        status = 1;
    } else if (options.script) {
        ScriptOutcome o = runScript(driver, script.commands, [&] { return !traceFailed; });
        for (const std::string& path : o.snapshots) err << "game-host: snapshot " << path << "\n";
        if (o.status != 0) {
            err << "game-host: " << scriptName(*options.script) << ": "
                << (o.error ? o.error->describe() : std::string("failed")) << "\n";
            status = o.status;
        }
    } else {
        driver.advance(options.runWithoutScript);
    }
    // What was set reaches the disk (or the trace says it did not).
    if (driver.launched()) UserDefault::getInstance()->flush();
    errno = 0;
    out.flush();
    checkTrace();
    if (traceFailed) {
        err << "game-host: cannot write the trace"
            << (traceError != 0 ? std::string(": ") + std::strerror(traceError) : std::string()) << "\n";
        // An earlier failure keeps its status: a failed launch whose trace is also lost still
        // returns 1.
        if (status == 0) status = 3;
    }

    // The order matters: with the sink gone, nothing recorded during the final reset is written to
    // out, and the events are copied before that reset.
    driver.recorder().setSink(nullptr);
    if (events) *events = driver.recorder().events();
    driver.reset();
    return status;
}

}  // namespace eng::host
