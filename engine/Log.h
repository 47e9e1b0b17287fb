#pragma once
// Log lines with a priority and a tag; every line reaches the observer.
#include <string>

namespace eng {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };
void logLine(LogPriority priority, const std::string& tag, const std::string& text);

}  // namespace eng
