#pragma once
// What the settings tests need to see of the writer thread. Not for game code.
#include <functional>

namespace eng::settings_seam {

// Runs on the writer thread before each write of the file (null: nothing).
void setBeforeWrite(std::function<void()> hook);
// Writes of the file started since the process began.
int writesStarted();

}  // namespace eng::settings_seam
