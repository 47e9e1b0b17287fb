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
//   snapshot NAME           a PNG of the frame in the snapshot directory
//
// Lines whose first non-blank character is '#' and blank lines are ignored.
// The answer, present, missing and throws commands install the scripted
// Java side when there is none. Commands run between ticks, at the current
// simulated time; only wait and drag advance it. The whole script is parsed
// before anything runs: a malformed line is an error naming its line number.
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

struct ScriptOutcome {
    // 0: ran to the end (or until the director ended); 2: a malformed line
    // or a command that could not be carried out.
    int status = 0;
    std::optional<ScriptError> error;
    bool ended = false;  // stopped early because the director ended
    std::vector<std::string> snapshots;  // paths written
};

// Runs parsed commands; stops at the first command that fails or once the
// director has ended.
ScriptOutcome runScript(Driver& driver, const std::vector<ScriptCommand>& commands);
// Parses, then runs when the whole text is well formed.
ScriptOutcome runScriptText(Driver& driver, const std::string& text);

}  // namespace eng::host
