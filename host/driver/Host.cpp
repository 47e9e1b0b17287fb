#include "host/driver/Host.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/driver/Driver.h"
#include "host/driver/Script.h"
#include "host/driver/Trace.h"

namespace eng::host {
namespace {

constexpr long kMaxFrameSide = 8192;

bool parsePositiveInt(const std::string& s, long maxValue, long& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::strtol(s.c_str(), nullptr, 10);
    return out > 0 && out <= maxValue;
}

bool parseFrame(const std::string& s, Size& out) {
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
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 1) return false;
    out = static_cast<float>(v);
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

bool readAll(std::istream& in, std::string& out) {
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    out = s.str();
    return true;
}

}  // namespace

std::string hostUsage() {
    return "usage: game-host [--script FILE|-] [--frame WxH] [--dt SECONDS] [--settings FILE]\n"
           "                 [--assets DIR] [--seed N] [--snapshots DIR]\n"
           "Runs the game headless and prints the trace of what it does on standard output.\n"
           "Without a script it launches and runs 10 s of game time.\n";
}

HostArgs parseHostArgs(const std::vector<std::string>& args) {
    HostArgs r;
    HostOptions& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            o.help = true;
            continue;
        }
        static const char* const withValue[] = {"--script", "--frame",  "--dt",       "--settings",
                                                "--assets", "--seed",   "--snapshots"};
        bool known = false;
        for (const char* k : withValue) known = known || a == k;
        if (!known) {
            r.error = "unknown option '" + a + "'";
            return r;
        }
        if (i + 1 >= args.size()) {
            r.error = a + " needs a value";
            return r;
        }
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
                          "), got '" + v + "'";
                return r;
            }
        } else if (a == "--dt") {
            if (!parseDt(v, o.dt)) {
                r.error = "--dt expects seconds greater than 0 and at most 1, got '" + v + "'";
                return r;
            }
        } else if (a == "--settings") {
            o.settings = v;
        } else if (a == "--assets") {
            o.assets = v;
        } else if (a == "--seed") {
            std::uint32_t seed = 0;
            if (!parseSeed(v, seed)) {
                r.error = "--seed expects an integer 0..4294967295, got '" + v + "'";
                return r;
            }
            o.seed = seed;
        } else if (a == "--snapshots") {
            o.snapshots = v;
        }
    }
    return r;
}

int runHost(const HostOptions& options, const GameBinding& game, std::istream& in, std::ostream& out,
            std::ostream& err, std::vector<Event>* events) {
    // The script is read and checked before anything runs.
    ParsedScript script;
    if (options.script) {
        std::string text;
        const std::string& name = *options.script;
        bool ok = false;
        if (name == "-") {
            ok = readAll(in, text);
        } else {
            std::ifstream file(name, std::ios::binary);
            ok = file && readAll(file, text);
        }
        if (!ok) {
            err << "game-host: cannot read script " << name << "\n";
            return 2;
        }
        script = parseScript(text);
        if (script.error) {
            err << "game-host: " << (name == "-" ? std::string("<stdin>") : name) << ": "
                << script.error->describe() << "\n";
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

    driver.recorder().setSink([&out](const Event& e) { out << formatEvent(e) << '\n' << std::flush; });
    driver.setAppInitHook(game.appInit);

    int status = 0;
    if (!driver.launch()) {
        err << "game-host: the launch failed\n";
        status = 1;
    } else if (options.script) {
        ScriptOutcome o = runScript(driver, script.commands);
        for (const std::string& path : o.snapshots) err << "game-host: snapshot " << path << "\n";
        if (o.status != 0) {
            const std::string& name = *options.script;
            err << "game-host: " << (name == "-" ? std::string("<stdin>") : name) << ": "
                << (o.error ? o.error->describe() : std::string("failed")) << "\n";
            status = o.status;
        }
    } else {
        driver.advance(options.runWithoutScript);
    }

    driver.recorder().setSink(nullptr);
    if (events) *events = driver.recorder().events();
    driver.reset();
    return status;
}

}  // namespace eng::host
