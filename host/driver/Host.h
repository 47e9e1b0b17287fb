#pragma once
// What game-host does, as a library, so the scenario tests run the very same
// code in-process:
//
//   game-host [--script FILE|-] [--frame WxH] [--dt SECONDS] [--settings FILE]
//             [--assets DIR] [--seed N] [--snapshots DIR]
//
// It launches the app through the driver, runs the script (or, without one,
// 10 s of game time) and prints the trace on standard output as it happens,
// one event a line (see Trace.h); the trace is streamed, not kept. `--snapshots
// ''` plays without snapshots (snapshot commands write nothing).
//
// Exit status, with one "game-host: ..." line on standard error saying why:
//   0  done;
//   1  the launch failed;
//   2  a bad command line; a script that cannot be read (with the reason:
//      a directory, a closed standard input, larger than kMaxScriptBytes, an
//      I/O error) or is malformed; a wait or drag that would need more than
//      kMaxFramesPerCommand frames, or a --dt too small for the 10 s run
//      without a script; a script command that could not be carried out
//      (the message names the line);
//   3  the trace could not be written (a full disk, a closed standard
//      output): the run stops there.
// Bad tokens in messages are cut and escaped (see shownToken in Script.h).
//
// The game itself is reached only through a GameBinding, so this library
// stays free of the game.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "host/driver/Recorder.h"

namespace eng::host {

struct HostOptions {
    std::optional<std::string> script;  // a file, or "-" for standard input
    Size frame{768, 1024};
    float dt = 1.0f / 60;
    std::optional<std::string> settings;  // unset: the engine's default file
    std::optional<std::string> assets;
    std::optional<std::uint32_t> seed;
    std::string snapshots = "snapshots";
    double runWithoutScript = 10.0;  // seconds of game time without a script
    bool help = false;
};

struct HostArgs {
    HostOptions options;
    std::string error;  // "" when the command line is good
};

HostArgs parseHostArgs(const std::vector<std::string>& args);
std::string hostUsage();

// The largest script read.
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;
// Reads a script file, or standard input (file descriptor 0) for "-";
// false with the reason in `why` when it cannot be read whole.
bool readScriptSource(const std::string& name, std::string& text, std::string& why);

// How the host reaches the game.
struct GameBinding {
    std::function<void()> appInit;           // makes the application object
    std::function<std::string()> stateLine;  // the text of "state" events
    std::map<std::string, std::function<void()>> javaEvents;  // loaded, failed, earned
    std::function<void()> teardown;          // after the run: drop the app, reset game state
};

// Runs the host. The trace goes to `out` as it happens, messages to `err`;
// standard input is `in` (for "--script -"). When `events` is given it
// receives every recorded event (else none is kept). The settings are
// flushed at the end of the run (so unsaved stores reach the trace), then
// the engine is reset.
int runHost(const HostOptions& options, const GameBinding& game, std::istream& in, std::ostream& out,
            std::ostream& err, std::vector<Event>* events = nullptr);

}  // namespace eng::host
