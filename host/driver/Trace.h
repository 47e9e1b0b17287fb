#pragma once
// The trace: one line per recorded event, "TIME EVENT", TIME in simulated
// seconds with three decimals. The format is what game-host prints and what
// scenario expectations are written against; keep it stable.
//
//   TIME scene NAME fade=S            run or replace (fade 0 when none)
//   TIME push NAME
//   TIME pop
//   TIME state TEXT                   after every scene change
//   TIME sound play FILE loop=0|1 volume=V id=N
//   TIME sound stop id=N
//   TIME sound stopall | pauseall | resumeall
//   TIME java METHOD(A,B)             void method answered by the Java side
//   TIME java METHOD() -> "ANSWER"    text method answered
//   TIME java METHOD(A,B) skipped     no Java side (or no such method); the
//                                     arguments it would have been called with
//   TIME store int KEY VALUE
//   TIME store bool KEY true|false
//   TIME unsaved int KEY VALUE        that store did not reach the settings file:
//   TIME unsaved bool KEY true|false  at once when the file cannot be used, else
//                                     when the write that carried it failed
//   TIME url ADDRESS
//   TIME log TAG TEXT
//   TIME end
//   TIME dump SCENE                   followed by the node lines (see Query.h)
//
// Numbers other than times are printed compactly: at most four decimals,
// trailing zeros dropped (1, 0, 0.5, 0.3333).
#include <optional>
#include <string>
#include <vector>

#include "host/driver/Recorder.h"

namespace eng::host {

// Compact number: "1", "0", "0.5", "-12.25"; |v| < 0.00005 prints "0".
std::string formatNumber(double v);
// Three decimals: "0.000", "1.250".
std::string formatTime(double seconds);
// A text between double quotes with backslash, quote and control
// characters escaped (\\, \", \n, \r, \t).
std::string quoted(const std::string& text);

// The event part of a trace line (without the time). A dump event gives its
// first line only.
std::string formatEventBody(const Event& e);
// The full trace text of an event: "TIME BODY"; a dump event continues with
// its node lines, one a line.
std::string formatEvent(const Event& e);

// ---- expectations ------------------------------------------------------
// An expected event: the body it must match and, optionally, its time.
struct ExpectedEvent {
    int line = 0;  // line number in the expectation text
    std::optional<double> time;
    std::string body;
};

// Parses expectation text: one event a line, "TIME BODY" or just "BODY";
// blank lines and lines starting with '#' are ignored. A line that starts
// with a number is read as a timed event.
std::vector<ExpectedEvent> parseExpectations(const std::string& text);

// Whether an event's body matches an expected body: equal, or the expected
// body followed by a blank starts the actual one (so "sound play X loop=1
// volume=1" matches whatever id the sound got).
bool bodyMatches(const std::string& actual, const std::string& expected);

struct MatchResult {
    bool ok = true;
    std::string message;  // what failed, with the expectation's line number
};

// Checks that the expected events appear in `events` in order, each later
// than the one matched before it, timed ones within `tolerance` seconds.
MatchResult matchTrace(const std::vector<Event>& events, const std::vector<ExpectedEvent>& expected,
                       double tolerance);

}  // namespace eng::host
