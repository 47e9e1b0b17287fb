/*
 * Hands each log line to the observer, its priority as an int.
 */
#include "engine/Log.h"

#include "engine/Observer.h"

namespace eng {

void logLine(LogPriority priority, const std::string& tag, const std::string& text) {
    observer()->log(static_cast<int>(priority), tag, text);
}

}  // namespace eng
