#pragma once
// Timers of member callbacks (and closures), run in the order they were
// scheduled. Times are simulated; a timer is due in the first update where
// its elapsed time >= its threshold - 1e-6.
//
// - once: fires after `delay` (0: at the next update).
// - repeating: first after `delay` if one is given, else after `interval`;
//   then every `interval` (0: every update); `repeat` extra calls after the
//   first, kRepeatForever for no end. Scheduling a repeating key that already
//   repeats on the target only updates its interval.
// A timer of a paused target does not advance. A timer scheduled during the
// update phase of a tick starts counting at the next tick. Unscheduling from
// inside a callback is safe, also of a timer due later in the same tick.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Scheduler {
public:
    static Scheduler& instance();
    void schedule(Node* target, const ScheduleKey& key, std::function<void(float)> fn, float interval,
                  unsigned repeat, float delay, bool once);
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    void unschedule(Node* target, const ScheduleKey& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const ScheduleKey& key) const;
    std::size_t timerCount(const Node* target) const;
    void update(float dt);
    std::size_t size() const;
    void clear();

private:
    struct Timer {
        Node* target;
        ScheduleKey key;
        std::function<void(float)> fn;
        double interval;
        unsigned repeatsLeft;  // extra calls still to come (or kRepeatForever)
        double threshold;      // time to the next call
        double elapsed;
        bool inDelay;          // waiting for the initial delay
        bool once;
        bool isUpdate;
        bool alive;
    };
    // Heap timers: a callback may schedule more while it runs.
    std::vector<std::unique_ptr<Timer>> timers_;
    bool updating_ = false;
    unsigned long long frame_ = 0;
    std::size_t dead_ = 0;
    void compact();
};

}  // namespace eng
