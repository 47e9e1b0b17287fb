/*
 * Parses a driver script into commands and plays them on a Driver. parseScript splits the text
 * into lines and parseLine turns each command line into a ScriptCommand, or into a message that
 * stops the parse. runScript then carries the commands out in order until one fails, the caller
 * says stop or the director has ended. Frame limits depend on dt, so they are not part of parsing:
 * runScript checks each command just before it runs, and checkFrameBounds can check a whole list
 * beforehand.
 */
#include "host/driver/Script.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/Director.h"
#include "host/driver/Driver.h"
#include "host/driver/ScriptedJava.h"

namespace eng::host {
namespace {

using Op = ScriptCommand::Op;

// The end index lets "java answer" take the raw rest of the line, blanks included, which the split
// tokens have lost.
struct Token {
    std::string text;
    std::size_t end = 0;  // index just past the token in the line
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// Splits at runs of spaces and tabs: "tap 3 4" gives three tokens with ends 3, 5 and 7.
std::vector<Token> tokenize(const std::string& line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        // Trailing blanks end up here; without the test they would add an empty token.
        if (i >= line.size()) break;
        std::size_t b = i;
        while (i < line.size() && !blank(line[i])) ++i;
        out.push_back({line.substr(b, i - b), i});
    }
    return out;
}

// Checks the characters first because strtod alone would also take "inf", "nan" and hex such as
// "0x10". The end test then refuses leftovers as in "1-2", and the finite test refuses overflow
// such as 1e999.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// The frames a wait or drag of `seconds` needs, as Driver::framesFor counts
// them but without its cap.
double framesNeeded(double seconds, double dt) {
    // Written as negated comparisons so that NaN also gives 0.
    if (!(seconds > 0) || !(dt > 0)) return 0;
    // The small subtraction absorbs rounding in the division: a quotient of 30.0000000001 counts
    // as 30 frames, not 31, while 5.5 still rounds up to 6.
    return std::ceil(seconds / dt - 1e-9);
}

// The name becomes a file name, so the list has no slash or backslash that could lead into another
// directory.
bool validSnapshotName(const std::string& s) {
    if (s.empty() || s[0] == '.') return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' ||
              c == '-'))
            return false;
    return true;
}

// Parses one non-empty, non-comment line; returns an error message or "".
std::string parseLine(const std::string& line, int lineNo, ScriptCommand& cmd) {
    std::vector<Token> t = tokenize(line);
    if (t.empty()) return "empty command";
    // Starts from defaults, so nothing from an earlier use of cmd leaks into this command.
    cmd = ScriptCommand{};
    cmd.line = lineNo;
    const std::string& word = t[0].text;

    // Commands taking a fixed list of numbers.
    struct NumericForm {
        Op op;
        // Bounds on the count of numbers after the command word; drag takes 4 or 5 because its
        // time is optional.
        std::size_t min, max;
        const char* usage;
    };
    static const std::map<std::string, NumericForm> numeric = {
        {"wait", {Op::Wait, 1, 1, "wait SECONDS"}},
        {"tap", {Op::Tap, 2, 2, "tap X Y"}},
        {"down", {Op::Down, 2, 2, "down X Y"}},
        {"move", {Op::Move, 2, 2, "move X Y"}},
        {"up", {Op::Up, 2, 2, "up X Y"}},
        {"drag", {Op::Drag, 4, 5, "drag X1 Y1 X2 Y2 [SECONDS]"}},
        {"back", {Op::Back, 0, 0, "back"}},
        {"background", {Op::Background, 0, 0, "background"}},
        {"foreground", {Op::Foreground, 0, 0, "foreground"}},
        {"dump", {Op::Dump, 0, 0, "dump"}},
    };
    if (auto it = numeric.find(word); it != numeric.end()) {
        const NumericForm& f = it->second;
        const std::size_t n = t.size() - 1;
        if (n < f.min || n > f.max) return std::string("expected: ") + f.usage;
        cmd.op = f.op;
        for (std::size_t i = 1; i < t.size(); ++i) {
            double v = 0;
            if (!parseNumber(t[i].text, v)) return "not a number: " + shownToken(t[i].text) + " (expected: " + f.usage + ")";
            // Every number but a wait's or a drag's seconds is a coordinate.
            const bool seconds = cmd.op == Op::Wait || (cmd.op == Op::Drag && i == 5);
            // runScript narrows coordinates to float. 1e39 is a finite double and passes
            // parseNumber, but it lies beyond FLT_MAX.
            if (!seconds && std::fabs(v) > FLT_MAX)
                return "coordinate out of range: " + shownToken(t[i].text) + " (expected: " + f.usage + ")";
            cmd.numbers.push_back(v);
        }
        if (cmd.op == Op::Wait && cmd.numbers[0] < 0) return "negative wait";
        if (cmd.op == Op::Drag) {
            // Fills in the default time, so a parsed drag has five numbers and both the test below
            // and checkFrameBounds can read index 4.
            if (cmd.numbers.size() < 5) cmd.numbers.push_back(0.5);
            if (cmd.numbers[4] < 0) return "negative drag time";
        }
        return "";
    }

    if (word == "snapshot") {
        if (t.size() != 2) return "expected: snapshot NAME";
        if (!validSnapshotName(t[1].text))
            return "bad snapshot name " + shownToken(t[1].text) + " (letters, digits, . _ -, not starting with .)";
        cmd.op = Op::Snapshot;
        cmd.word = t[1].text;
        return "";
    }

    if (word == "java") {
        if (t.size() < 2) return "expected: java answer|present|missing|throws|none|event ...";
        const std::string& sub = t[1].text;
        if (sub == "none") {
            if (t.size() != 2) return "expected: java none";
            cmd.op = Op::JavaNone;
            return "";
        }
        if (sub == "event") {
            if (t.size() != 3) return "expected: java event loaded|failed|earned";
            const std::string& ev = t[2].text;
            // Only the spelling is checked here; whether a handler exists is found out when the
            // command runs.
            if (ev != "loaded" && ev != "failed" && ev != "earned")
                return "unknown java event " + shownToken(ev) + " (expected loaded, failed or earned)";
            cmd.op = Op::JavaEvent;
            cmd.word = ev;
            return "";
        }
        if (sub == "answer") {
            if (t.size() < 3) return "expected: java answer METHOD TEXT";
            cmd.op = Op::JavaAnswer;
            cmd.word = t[2].text;
            // The rest of the line after the method and one separator.
            const std::size_t from = t[2].end + 1;
            // Exactly one separator is dropped, so further blanks belong to the answer: two spaces
            // before "hi" give " hi". When the line ends at the method, from is one past the size
            // and substr would throw, hence the test.
            cmd.text = from <= line.size() ? line.substr(from) : std::string();
            return "";
        }
        static const std::map<std::string, Op> methodOps = {
            {"present", Op::JavaPresent}, {"missing", Op::JavaMissing}, {"throws", Op::JavaThrows}};
        if (auto it = methodOps.find(sub); it != methodOps.end()) {
            if (t.size() != 3) return "expected: java " + sub + " METHOD";
            cmd.op = it->second;
            cmd.word = t[2].text;
            return "";
        }
        return "unknown java command " + shownToken(sub);
    }
    return "unknown command " + shownToken(word);
}

}  // namespace

std::string ScriptError::describe() const { return "line " + std::to_string(line) + ": " + message; }

// Escapes byte by byte: it's becomes 'it\x27s', so a message stays on one line of printable ASCII
// whatever the script holds.
std::string shownToken(const std::string& token) {
    // Counts bytes of the token and not of the output, where an escaped byte takes four
    // characters.
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < token.size() && shown < kShown; ++i, ++shown) {
        // Unsigned, because a negative char would be widened in snprintf and print as FFFFFFC3
        // instead of C3.
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '\'') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    out += "'";
    if (token.size() > kShown) out += "... (" + std::to_string(token.size()) + " bytes)";
    return out;
}

// Looks at waits and drags alone, the commands that advance time. At 60 frames a second a wait of
// 20000 s needs 1200000 frames and is refused, while 16000 s needs 960000 and passes.
std::optional<ScriptError> checkFrameBounds(const std::vector<ScriptCommand>& commands, double dt) {
    for (const ScriptCommand& c : commands) {
        double seconds = 0;
        const char* what = nullptr;
        if (c.op == Op::Wait && !c.numbers.empty()) {
            seconds = c.numbers[0];
            what = "wait";
        } else if (c.op == Op::Drag && c.numbers.size() > 4) {
            seconds = c.numbers[4];
            what = "drag";
        } else {
            continue;
        }
        const double frames = framesNeeded(seconds, dt);
        if (frames > kMaxFramesPerCommand) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "a %s of %g s needs %.3g frames at dt %g s; at most %.0f frames a command",
                          what, seconds, frames, dt, kMaxFramesPerCommand);
            return ScriptError{c.line, buf};
        }
    }
    return std::nullopt;
}

ParsedScript parseScript(const std::string& text) {
    ParsedScript out;
    int lineNo = 0;
    std::size_t pos = 0;
    // The bound includes the end of the text, so empty text and the piece after a final newline
    // count as one blank line. The break below ends the loop when no newline is left.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        ++lineNo;
        // Accepts scripts with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = 0;
        while (first < line.size() && blank(line[first])) ++first;
        if (first < line.size() && line[first] != '#') {
            ScriptCommand cmd;
            std::string err = parseLine(line.substr(first), lineNo, cmd);
            if (!err.empty()) {
                // A caller gets either the full list or an error, and no half-parsed script that
                // could be run by mistake.
                out.commands.clear();
                out.error = ScriptError{lineNo, err};
                return out;
            }
            out.commands.push_back(std::move(cmd));
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return out;
}

ScriptOutcome runScript(Driver& driver, const std::vector<ScriptCommand>& commands,
                        const std::function<bool()>& keepGoing) {
    ScriptOutcome out;
    ScriptedJava& java = driver.java();
    for (const ScriptCommand& c : commands) {
        // Tested before keepGoing, so a run that is both ended and told to stop reports ended.
        if (Director::getInstance()->hasEnded()) {
            out.ended = true;
            return out;
        }
        // A stop asked for by the caller is no failure: status stays 0 and ended stays false.
        if (keepGoing && !keepGoing()) return out;
        if (std::optional<ScriptError> tooLong = checkFrameBounds({c}, driver.dt())) {
            out.status = 2;
            out.error = tooLong;
            return out;
        }
        const std::vector<double>& n = c.numbers;
        // A number missing from a hand-built command reads as 0 instead of running past the
        // vector.
        auto at = [&](std::size_t i) { return static_cast<float>(i < n.size() ? n[i] : 0.0); };
        switch (c.op) {
        case Op::Wait: driver.advance(n.empty() ? 0.0 : n[0]); break;
        case Op::Tap: driver.tap(at(0), at(1)); break;
        case Op::Down: driver.down(at(0), at(1)); break;
        case Op::Move: driver.move(at(0), at(1)); break;
        case Op::Up: driver.up(at(0), at(1)); break;
        case Op::Drag: driver.drag(Vec2(at(0), at(1)), Vec2(at(2), at(3)), n.size() > 4 ? n[4] : 0.5); break;
        case Op::Back: driver.back(); break;
        case Op::Background: driver.background(); break;
        case Op::Foreground: driver.foreground(); break;
        case Op::JavaAnswer:
            // The four commands that set a rule make this call first, so there is a Java side for
            // the rule to act on. "java none" and "java event" do not.
            driver.javaScripted();
            java.setAnswer(c.word, c.text);
            break;
        case Op::JavaPresent:
            driver.javaScripted();
            java.setPresent(c.word);
            break;
        case Op::JavaMissing:
            driver.javaScripted();
            java.setMissing(c.word);
            break;
        case Op::JavaThrows:
            driver.javaScripted();
            java.setThrows(c.word);
            break;
        case Op::JavaNone: driver.javaNone(); break;
        case Op::JavaEvent:
            if (!driver.javaEvent(c.word)) {
                out.status = 2;
                out.error = ScriptError{c.line, "no handler for java event '" + c.word + "'"};
                return out;
            }
            break;
        case Op::Dump: driver.recordDump(); break;
        case Op::Snapshot: {
            if (!driver.snapshotsOn()) break;  // playing without snapshots
            std::string why;
            std::string path = driver.snapshot(c.word, &why);
            if (path.empty()) {
                out.status = 2;
                out.error = ScriptError{c.line, "snapshot failed: " + why};
                return out;
            }
            out.snapshots.push_back(path);
            break;
        }
        }
    }
    // The last command may have ended the director after the test at the top of the loop.
    if (Director::getInstance()->hasEnded()) out.ended = true;
    return out;
}

// On a parse error the driver is not touched at all.
ScriptOutcome runScriptText(Driver& driver, const std::string& text) {
    ParsedScript parsed = parseScript(text);
    if (parsed.error) {
        ScriptOutcome out;
        out.status = 2;
        out.error = parsed.error;
        return out;
    }
    return runScript(driver, parsed.commands);
}

}  // namespace eng::host
