#pragma once
// Reference counting. An object starts with a count of 1 owned by its creator;
// `autorelease` hands that count to the per-frame pool, which releases it when
// the director drains the pool at the end of a tick. `release` to zero deletes.
#include <cstddef>
#include <new>
#include <vector>

namespace eng {

class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Number of Ref objects alive in the process (for leak checks).
    static std::size_t liveCount();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

protected:
    Ref();
    virtual ~Ref();

private:
    friend class AutoreleasePool;
    unsigned refCount_ = 1;
    unsigned pooled_ = 0;  // how many times the object sits in the pool
};

// The pool of autoreleased objects. One pool, drained once per tick.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r);
    // Releases every object added since the last drain (objects added while
    // draining are kept for the next drain).
    void drain();
    std::size_t size() const { return objects_.size(); }
    bool contains(const Ref* r) const;

private:
    friend class Ref;
    void forget(const Ref* r);  // an object in the pool is being destroyed
    std::vector<Ref*> objects_;
    std::vector<Ref*>* draining_ = nullptr;  // the batch being drained
};

// Creation helper used by every `create` function of the engine: allocates
// without throwing, value-initialises, runs `init(args...)`, autoreleases.
// Returns null when allocation or init fails.
template <class T, class... A>
T* createAutoreleased(A&&... args) {
    T* obj = new (std::nothrow) T();
    if (!obj) return nullptr;
    if (!obj->init(static_cast<A&&>(args)...)) {
        obj->release();
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

}  // namespace eng
