#include "engine/Ref.h"

#include <algorithm>
#include <atomic>

namespace eng {
namespace {
std::atomic<std::size_t> g_live{0};
}

Ref::Ref() { ++g_live; }

Ref::~Ref() {
    --g_live;
    // An object destroyed while still pooled (an over-release) must not be
    // released again by the drain.
    if (pooled_ > 0) AutoreleasePool::instance().forget(this);
}

void Ref::retain() { ++refCount_; }

namespace {
// The count of an object being destroyed: a retain / release pair made by
// its destructor cannot bring it to zero a second time.
constexpr unsigned kDestroying = 0x40000000u;
}  // namespace

void Ref::release() {
    if (refCount_ == 0) return;
    if (--refCount_ == 0) {
        refCount_ = kDestroying;
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

std::size_t Ref::liveCount() { return g_live.load(); }

AutoreleasePool& AutoreleasePool::instance() {
    // Never destroyed: objects freed during static destruction at exit still
    // leave the pool.
    static AutoreleasePool* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::add(Ref* r) {
    if (!r) return;
    ++r->pooled_;
    objects_.push_back(r);
}

void AutoreleasePool::forget(const Ref* r) {
    for (Ref*& o : objects_)
        if (o == r) o = nullptr;
    if (draining_)
        for (Ref*& o : *draining_)
            if (o == r) o = nullptr;
}

void AutoreleasePool::drain() {
    if (draining_) return;  // a destructor asked for a drain: the outer one goes on
    std::vector<Ref*> now;
    now.swap(objects_);
    draining_ = &now;
    for (std::size_t i = 0; i < now.size(); ++i) {
        Ref* r = now[i];
        if (!r) continue;
        now[i] = nullptr;
        --r->pooled_;
        r->release();  // a destroyed object clears its other entries (forget)
    }
    draining_ = nullptr;
}

bool AutoreleasePool::contains(const Ref* r) const {
    return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace eng
