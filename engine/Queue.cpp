/*
 * Guards one vector of callbacks with one mutex, and swaps the vector out whole so that callbacks
 * run or are dropped outside the lock.
 */
#include "engine/Queue.h"

#include <mutex>
#include <vector>

namespace eng {
namespace {
// Never destroyed: another thread may still post while the process exits.
std::mutex& queueMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}
std::vector<std::function<void()>>& queue() {
    static auto* q = new std::vector<std::function<void()>>();
    return *q;
}
}  // namespace

void postToEngineThread(std::function<void()> work) {
    if (!work) return;
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(work));
}

void runEngineThreadQueue() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        // A callback may post again: the mutex is free by then, and the loop walks a private
        // vector that no post can reallocate.
        now.swap(queue());
    }
    for (auto& w : now) w();
}

std::size_t engineThreadQueueSize() {
    std::lock_guard<std::mutex> lock(queueMutex());
    return queue().size();
}

void clearEngineThreadQueue() {
    // Outlives the lock below, so a captured object whose destructor posts work does not lock the
    // mutex twice.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        dropped.swap(queue());
    }
}

}  // namespace eng
