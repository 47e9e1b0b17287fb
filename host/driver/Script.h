#pragma once
// The script interpreter: one command a line, run against a driver.
//
//   wait S                  advance S seconds of simulated time
//   tap X Y                 touch down and up at (X, Y), design coordinates, y up
//   down X Y / move X Y / up X Y
//   drag X1 Y1 X2 Y2 [S]    down, one move per frame along the line, up (S: 0.5)
//   back                    the back key
//   background / foreground the app leaves / comes back to the foreground
//   java answer METHOD TEXT the method answers TEXT from now on (TEXT is the
//                           rest of the line after METHOD and one space, and
//                           may be empty)
//   java present METHOD     the method exists and answers nothing
//   java missing METHOD     the method's lookup fails
//   java throws METHOD      the method's call leaves a Java exception
//   java none               no Java side at all (every call skipped)
//   java event loaded|failed|earned   a Java-side event (the registered hook)
//   dump                    records the running scene's node tree
//   snapshot NAME           NAME.png, a PNG of the frame, in the snapshot
//                           directory (NAME: letters, digits, . _ -, not
//                           starting with '.'; "a" and "a.png" are two files,
//                           a.png and a.png.png); nothing when the driver has
//                           no snapshot directory
//
// Lines whose first non-blank character is '#' and blank lines are ignored.
// The answer, present, missing and throws commands install the scripted
// Java side when there is none. Commands run between ticks, at the current
// simulated time; only wait and drag advance it. The whole script is parsed
// before anything runs: a malformed line is an error naming its line number.
// Coordinates must be finite as floats. A wait or a drag may need at most
// kMaxFramesPerCommand frames at the driver's dt. A bad token is shown in a
// message cut and escaped (see shownToken).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng::host {

class Driver;

struct ScriptCommand {
    enum class Op {
        Wait, Tap, Down, Move, Up, Drag, Back, Background, Foreground,
        JavaAnswer, JavaPresent, JavaMissing, JavaThrows, JavaNone, JavaEvent,
        Dump, Snapshot,
    };
    Op op = Op::Wait;
    int line = 0;
    std::vector<double> numbers;  // seconds, coordinates
    std::string word;             // method, event or snapshot name
    std::string text;             // the answer
};

struct ScriptError {
    int line = 0;
    std::string message;
    // "line N: MESSAGE"
    std::string describe() const;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;  // the first malformed line
};

ParsedScript parseScript(const std::string& text);

// At most this many frames a wait or a drag (4.6 hours at 60 fps).
inline constexpr double kMaxFramesPerCommand = 1000000;
// The first wait or drag that would need more than kMaxFramesPerCommand
// frames at `dt`, as an error naming its line.
std::optional<ScriptError> checkFrameBounds(const std::vector<ScriptCommand>& commands, double dt);
// A token for a message: between single quotes, bytes outside printable
// ASCII (and the backslash and the quote) as \xHH, cut after 40 characters
// with the whole length said: '12345678...' (52428800 bytes).
std::string shownToken(const std::string& token);

struct ScriptOutcome {
    // 0: ran to the end (or until the director ended); 2: a malformed line
    // or a command that could not be carried out.
    int status = 0;
    std::optional<ScriptError> error;
    bool ended = false;  // stopped early because the director ended
    std::vector<std::string> snapshots;  // paths written
};

// Runs parsed commands; stops at the first command that fails, once the
// director has ended, or when `keepGoing` (checked before each command)
// says no.
ScriptOutcome runScript(Driver& driver, const std::vector<ScriptCommand>& commands,
                        const std::function<bool()>& keepGoing = {});
// Parses, then runs when the whole text is well formed.
ScriptOutcome runScriptText(Driver& driver, const std::string& text);

}  // namespace eng::host
