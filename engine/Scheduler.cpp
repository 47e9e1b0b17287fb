#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr double kTimeEpsilon = 1e-6;

double sanitize(float v) { return (std::isfinite(v) && v > 0) ? double(v) : 0.0; }

const ScheduleKey& updateKey() {
    static const ScheduleKey* k = new ScheduleKey{"#<update>"};  // never destroyed
    return *k;
}
}  // namespace

Scheduler& Scheduler::instance() {
    // Never destroyed: nodes freed during static destruction at exit still
    // find a scheduler to leave.
    static Scheduler* s = new Scheduler();
    return *s;
}

void Scheduler::schedule(Node* target, const ScheduleKey& key, std::function<void(float)> fn, float interval,
                         unsigned repeat, float delay, bool once) {
    if (!target || !fn) return;
    double iv = sanitize(interval), dl = sanitize(delay);
    if (!once) {
        // A repeating key that already repeats on the target: new interval only.
        for (auto& t : timers_) {
            if (t->alive && !t->once && !t->isUpdate && t->target == target && t->key == key) {
                t->interval = iv;
                if (!t->inDelay) t->threshold = iv;
                return;
            }
        }
    }
    if (!updating_ && dead_ > 0 && dead_ * 2 >= timers_.size()) compact();
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = iv;
    t->repeatsLeft = once ? 0 : repeat;
    t->inDelay = once || dl > 0;
    t->threshold = once ? dl : (dl > 0 ? dl : iv);
    t->elapsed = 0;
    t->once = once;
    t->isUpdate = false;
    t->alive = true;
    timers_.push_back(std::move(t));
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    for (auto& t : timers_)
        if (t->alive && t->isUpdate && t->target == target) return;
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = updateKey();
    t->fn = [target](float dt) { target->update(dt); };
    t->interval = 0;
    t->repeatsLeft = kRepeatForever;
    t->threshold = 0;
    t->elapsed = 0;
    t->inDelay = false;
    t->once = false;
    t->isUpdate = true;
    t->alive = true;
    timers_.push_back(std::move(t));
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& t : timers_) {
        if (t->alive && t->isUpdate && t->target == target) {
            t->alive = false;
            ++dead_;
        }
    }
    if (!updating_ && dead_ > 0) compact();
}

void Scheduler::unschedule(Node* target, const ScheduleKey& key) {
    for (auto& t : timers_) {
        if (t->alive && !t->isUpdate && t->target == target && t->key == key) {
            t->alive = false;
            ++dead_;
        }
    }
    if (!updating_ && dead_ > 0) compact();
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto& t : timers_) {
        if (t->alive && t->target == target) {
            t->alive = false;
            ++dead_;
        }
    }
    if (!updating_ && dead_ > 0) compact();
}

bool Scheduler::isScheduled(const Node* target, const ScheduleKey& key) const {
    for (const auto& t : timers_)
        if (t->alive && !t->isUpdate && t->target == target && t->key == key) return true;
    return false;
}

std::size_t Scheduler::timerCount(const Node* target) const {
    std::size_t n = 0;
    for (const auto& t : timers_)
        if (t->alive && t->target == target) ++n;
    return n;
}

std::size_t Scheduler::size() const {
    std::size_t n = 0;
    for (const auto& t : timers_)
        if (t->alive) ++n;
    return n;
}

void Scheduler::update(float dt) {
    if (updating_) return;  // a callback ticking the scheduler again: ignored
    updating_ = true;
    ++frame_;
    double step = std::isfinite(dt) && dt > 0 ? double(dt) : 0.0;
    // Timers scheduled from here on start counting at the next update.
    const std::size_t n = timers_.size();
    for (std::size_t i = 0; i < n && i < timers_.size(); ++i) {
        Timer* t = timers_[i].get();
        if (!t->alive) continue;
        Node* target = t->target;
        if (target->isPaused()) continue;
        t->elapsed += step;
        float arg;
        if (t->isUpdate) {
            arg = dt;
            t->elapsed = 0;
        } else {
            if (t->elapsed < t->threshold - kTimeEpsilon) continue;
            arg = float(t->elapsed);
            if (t->once || t->repeatsLeft == 0) {
                t->alive = false;
                ++dead_;
            } else {
                if (t->repeatsLeft != kRepeatForever) --t->repeatsLeft;
                // Carry the overshoot so repeated intervals stay on time. An
                // interval shorter than a tick fires once per tick; its carry
                // is capped at one interval so it cannot pile up (and make a
                // later, longer interval fire tick after tick).
                t->elapsed = std::min(std::max(0.0, t->elapsed - t->threshold), t->interval);
                if (t->interval <= 0) t->elapsed = 0;
                t->threshold = t->interval;
                t->inDelay = false;
            }
        }
        // The timer object stays allocated until the update ends, and the
        // target is held so a callback that removes its own node is safe.
        target->retain();
        t->fn(arg);
        target->release();
    }
    updating_ = false;
    if (dead_ > 0) compact();
}

void Scheduler::clear() {
    if (updating_) {
        for (auto& t : timers_) {
            if (t->alive) {
                t->alive = false;
                ++dead_;
            }
        }
        return;
    }
    // Moved out first: destroying the closures may release objects whose
    // destructors call back into the scheduler.
    std::vector<std::unique_ptr<Timer>> dropped;
    dropped.swap(timers_);
    dead_ = 0;
}

void Scheduler::compact() {
    if (updating_) return;
    // Move the dead timers out first: destroying their closures may release
    // objects whose destructors call back into the scheduler.
    std::vector<std::unique_ptr<Timer>> dropped;
    auto it = std::stable_partition(timers_.begin(), timers_.end(), [](const auto& t) { return t->alive; });
    for (auto j = it; j != timers_.end(); ++j) dropped.push_back(std::move(*j));
    timers_.erase(it, timers_.end());
    dead_ = 0;
}

}  // namespace eng
