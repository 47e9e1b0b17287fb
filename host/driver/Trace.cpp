/*
 * Turns events into lines of text and checks a recorded list of events against a written list of
 * expectations. formatEventBody is the shared ground: formatEvent puts a time before its text, and
 * matchTrace compares that same text with the bodies parseExpectations has read, so a change of
 * wording there also changes what existing expectations match. Nothing is kept between calls; a
 * caller parses first, then matches.
 */
#include "host/driver/Trace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace eng::host {
namespace {

// "2.5000" becomes "2.5", and "3.0000" becomes "3." and then "3". Text without a point is returned
// early, since "100" would otherwise shrink to "1".
std::string withoutTrailingZeros(std::string s) {
    if (s.find('.') == std::string::npos) return s;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Carriage returns count as blanks because getline leaves one at the end of each CRLF line. An
// all-blank string gives an empty one.
std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// A log or state text stays on one line.
std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string javaArgs(const std::vector<long long>& args) {
    std::string s;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(args[i]);
    }
    return s;
}

}  // namespace

std::string formatNumber(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Values that four decimals would round to zero stop here; otherwise -0.00003 would print as
    // "-0.0000" and be stripped to "-0".
    if (std::fabs(v) < 0.00005) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return withoutTrailingZeros(buf);
}

std::string formatTime(double seconds) {
    if (!std::isfinite(seconds)) return formatNumber(seconds);
    if (std::fabs(seconds) < 0.0005) seconds = 0;  // never "-0.000"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return buf;
}

// Escaping the quote and the backslash keeps the closing quote unambiguous, and escaping line
// breaks keeps the event on one line. Other bytes, UTF-8 included, pass through as they are.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

// The order of the fields matters: bodyMatches lets an expectation leave off trailing fields, but
// not ones in the middle.
std::string formatEventBody(const Event& e) {
    switch (e.kind) {
    case EventKind::SceneRun: return "scene " + e.name + " fade=0";
    case EventKind::SceneReplace: return "scene " + e.name + " fade=" + formatNumber(e.fade);
    case EventKind::ScenePush: return "push " + e.name;
    case EventKind::ScenePop: return "pop";
    case EventKind::State: return "state " + oneLine(e.name);
    case EventKind::SoundPlay:
        return "sound play " + e.name + " loop=" + (e.loop ? "1" : "0") + " volume=" + formatNumber(e.volume) +
               " id=" + std::to_string(e.soundId);
    case EventKind::SoundStop: return "sound stop id=" + std::to_string(e.soundId);
    case EventKind::SoundStopAll: return "sound stopall";
    case EventKind::SoundPauseAll: return "sound pauseall";
    case EventKind::SoundResumeAll: return "sound resumeall";
    case EventKind::Java: {
        std::string s = "java " + e.name + "(" + javaArgs(e.args) + ")";
        // A skipped call shows no answer even if it returns text, and a call that returns no text
        // ends at the bracket.
        if (e.skipped) s += " skipped";
        else if (e.returnsText) s += " -> " + quoted(e.text);
        return s;
    }
    case EventKind::StoreInt: return "store int " + e.name + " " + std::to_string(e.intValue);
    case EventKind::StoreBool: return "store bool " + e.name + (e.boolValue ? " true" : " false");
    case EventKind::Unsaved:
        // Here boolValue tells which type is meant, not the value. The value is in intValue for
        // both types, where nonzero prints as "true" for a bool.
        return "unsaved " + std::string(e.boolValue ? "bool " : "int ") + e.name + " " +
               (e.boolValue ? (e.intValue ? "true" : "false") : std::to_string(e.intValue));
    case EventKind::Url: return "url " + e.name;
    case EventKind::Log: return "log " + e.name + " " + oneLine(e.text);
    case EventKind::End: return "end";
    case EventKind::Dump: return "dump " + e.name;
    }
    return "?";
}

std::string formatEvent(const Event& e) {
    std::string s = formatTime(e.time) + " " + formatEventBody(e);
    // A dump's text follows on lines of its own. One final newline is dropped, so that a caller
    // ending each event with a newline gets no blank line.
    if (e.kind == EventKind::Dump && !e.text.empty()) {
        s += '\n';
        s += e.text;
        if (s.back() == '\n') s.pop_back();
    }
    return s;
}

std::vector<ExpectedEvent> parseExpectations(const std::string& text) {
    std::vector<ExpectedEvent> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so that messages give the line's
        // position in the text.
        ++lineNo;
        std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        ExpectedEvent ev;
        ev.line = lineNo;
        // A leading number (digits and at most one point) is the time.
        std::size_t i = 0;
        bool digits = false, point = false;
        while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || (line[i] == '.' && !point))) {
            if (line[i] == '.') point = true;
            else digits = true;
            ++i;
        }
        // A number is a time only if a blank follows it: "0.50 pop" gives 0.5 and "pop", while
        // "1.2.3 x" stops at its second point and stays a body as a whole.
        if (digits && i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ev.time = std::strtod(line.substr(0, i).c_str(), nullptr);
            ev.body = trimmed(line.substr(i));
        } else {
            ev.body = line;
        }
        if (!ev.body.empty()) out.push_back(std::move(ev));
    }
    return out;
}

// A shorter expectation matches if it ends where a space follows: "push a" matches "push a b" but
// not "push ab". The size test must come first, as it keeps the index below in range.
bool bodyMatches(const std::string& actual, const std::string& expected) {
    if (actual == expected) return true;
    return actual.size() > expected.size() && actual.compare(0, expected.size(), expected) == 0 &&
           actual[expected.size()] == ' ';
}

// Each expectation takes the earliest fitting event after the previous match, and events in
// between are ignored. For events pop, push a, pop, expecting "pop" twice takes indexes 0 and 2.
// The first expectation without a match ends the run.
MatchResult matchTrace(const std::vector<Event>& events, const std::vector<ExpectedEvent>& expected,
                       double tolerance) {
    MatchResult result;
    std::size_t from = 0;  // the first event that may match the next expectation
    // Needed only for the failure message: an event an earlier expectation has taken must not be
    // reported as out of order.
    std::vector<bool> used(events.size(), false);
    for (const ExpectedEvent& want : expected) {
        auto timeOk = [&](const Event& e) { return !want.time || std::fabs(e.time - *want.time) <= tolerance; };
        // The size of the list stands for "not found".
        std::size_t found = events.size();
        for (std::size_t i = from; i < events.size(); ++i) {
            if (bodyMatches(formatEventBody(events[i]), want.body) && timeOk(events[i])) {
                found = i;
                break;
            }
        }
        if (found < events.size()) {
            used[found] = true;
            from = found + 1;
            continue;
        }
        std::string what = (want.time ? formatTime(*want.time) + " " : std::string()) + want.body;
        std::string detail;
        // Say why: at another time, before the previous match, or never.
        for (std::size_t i = from; i < events.size() && detail.empty(); ++i)
            if (bodyMatches(formatEventBody(events[i]), want.body))
                detail = "it happened at " + formatTime(events[i].time) + " instead";
        // Looks back only at events that earlier matches passed over, and only if no later event
        // had the right body, since the first explanation found is kept.
        for (std::size_t i = 0; i < from && i < events.size() && detail.empty(); ++i)
            if (!used[i] && bodyMatches(formatEventBody(events[i]), want.body) && timeOk(events[i]))
                detail = "out of order: it happened at " + formatTime(events[i].time) +
                         ", before the event expected on the line above";
        if (detail.empty()) detail = "it never happened";
        result.ok = false;
        result.message = "expected event on line " + std::to_string(want.line) + " missing: " + what + " (" +
                         detail + ")";
        // from is one past the last matched event, so zero means that nothing has matched yet and
        // there is none to name.
        if (from > 0 && from <= events.size())
            result.message += "; last matched: " + formatTime(events[from - 1].time) + " " + formatEventBody(events[from - 1]);
        return result;
    }
    return result;
}

}  // namespace eng::host
