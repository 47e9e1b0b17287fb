#pragma once
// The engine-thread queue: work posted from any thread runs at the next tick
// (step 2 of the frame), in the order posted. The only lock in the system.
#include <functional>

namespace eng {

void postToEngineThread(std::function<void()> work);
// Runs what is queued now; work posted meanwhile waits for the next call.
void runEngineThreadQueue();
std::size_t engineThreadQueueSize();
void clearEngineThreadQueue();

}  // namespace eng
