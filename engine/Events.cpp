/*
 * Keeps one list of retained listeners and runs their callbacks for touches and keys. A dispatch
 * takes a sorted snapshot of the active listeners, retains it, and checks a listener again just
 * before calling it, because callbacks may change the list. A began records the touch id in the
 * listeners that claim it; moves and ends look those ids up, and the end wipes them. Removal, in
 * its three forms, clears registration and claims before giving up the list's reference.
 */
#include "engine/Events.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {
namespace {
EventListenerTouchOneByOne* asTouch(EventListener* l) {
    return l && l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE ? static_cast<EventListenerTouchOneByOne*>(l)
                                                                      : nullptr;
}
}  // namespace

void Touch::setTouchInfo(int id, Vec2 location) {
    id_ = id;
    previous_ = location_;
    location_ = location;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() { return createAutoreleased<EventListenerKeyboard>(); }

EventDispatcher& EventDispatcher::instance() {
    // Never destroyed: nodes freed during static destruction at exit still
    // find a dispatcher to leave.
    static EventDispatcher* d = new EventDispatcher();
    return *d;
}

// A listener belongs to one node at a time: adding it again while registered is ignored, but after
// removal it can be added anew. The retain here is paired with the release in the removal
// functions and in clear().
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->node_ = node;
    listener->registered_ = true;
    // Rising number that breaks ties between listeners on the same node.
    listener->order_ = ++nextOrder_;
    listeners_.push_back(listener);
    ++node->listenerCount_;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    if (listener->node_) --listener->node_->listenerCount_;
    listener->registered_ = false;
    // Claims are dropped so that a listener added again later does not receive moves of a touch it
    // claimed before.
    if (auto* t = asTouch(listener)) t->claimed_.clear();
    // Comes last, since it may destroy the listener.
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node || node->listenerCount_ == 0) return;  // most nodes have none: no need to walk the list
    node->listenerCount_ = 0;
    std::vector<EventListener*> gone;
    // A partition keeps the removed pointers intact in the tail, where remove_if would leave
    // unspecified values; they are still needed for the release below.
    auto it = std::stable_partition(listeners_.begin(), listeners_.end(),
                                    [node](const EventListener* l) { return l->node_ != node; });
    gone.assign(it, listeners_.end());
    listeners_.erase(it, listeners_.end());
    for (EventListener* l : gone) {
        l->registered_ = false;
        if (auto* t = asTouch(l)) t->claimed_.clear();
        l->release();
    }
}

std::size_t EventDispatcher::listenerCount() const { return listeners_.size(); }

std::size_t EventDispatcher::listenerCount(const Node* node) const {
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [node](const EventListener* l) { return l->node_ == node; }));
}

bool EventDispatcher::inputAllowed() const { return enabled_ && !Director::getInstance()->isInTransition(); }


// registered_ is tested before node_ is followed, because removal leaves node_ set and the node
// may be gone by then.
bool EventDispatcher::listenerActive(const EventListener* l) const {
    return l && l->registered_ && l->enabled_ && l->node_ && !l->node_->isPaused();
}

namespace {
// Numbers a subtree in draw order (negative z children, the node, the rest).
// Read-only walk: nothing runs in between, so no copies are needed.
void numberInDrawOrder(const Node* n, std::unordered_map<const Node*, std::size_t>& order, std::size_t& next) {
    const auto& kids = n->getChildren();
    std::size_t i = 0;
    // Stops at the first child with z of 0 or more, so it relies on the children being sorted by
    // z. With children A (z -1) and B (z 0) under P, A gets 1, P 2 and B 3, and touches ask B,
    // then P, then A.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(kids[i], order, next);
    order[n] = next++;
    for (; i < kids.size(); ++i) numberInDrawOrder(kids[i], order, next);
}
}  // namespace

std::vector<EventListener*> EventDispatcher::prioritized(EventListener::Type type) const {
    std::vector<EventListener*> out;
    for (EventListener* l : listeners_)
        if (l->type_ == type && listenerActive(l)) out.push_back(l);
    if (out.empty()) return out;
    // Draw order of the running scene: later-drawn nodes are asked first.
    std::unordered_map<const Node*, std::size_t> order;
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        order.reserve(out.size() * 2 + 16);
        // Starts at 1 so that rank 0 is left for nodes outside the running scene, which are then
        // asked last.
        std::size_t next = 1;
        numberInDrawOrder(scene, order, next);
    }
    auto rank = [&order](const EventListener* l) {
        auto it = order.find(l->node_);
        return it == order.end() ? std::size_t(0) : it->second;
    };
    // Ranks are looked up once per listener here, not on each comparison of the sort.
    std::vector<std::pair<std::size_t, EventListener*>> keyed;
    keyed.reserve(out.size());
    for (EventListener* l : out) keyed.emplace_back(rank(l), l);
    // Higher rank first; on one node the listener registered earlier goes first.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first > y.first;
        return x.second->order_ < y.second->order_;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
    return out;
}

std::shared_ptr<Touch> EventDispatcher::touchFor(int id, bool create) {
    for (auto& t : touches_)
        if (t->getId() == id) return t;
    if (!create) return nullptr;
    auto t = std::make_shared<Touch>();
    t->setTouchInfo(id, Vec2::ZERO);
    touches_.push_back(t);
    return t;
}

namespace {
// Holds a set of listeners for the length of a dispatch.
struct Held {
    // Raw pointers stay valid through the loop even if a callback removes a listener, and the
    // destructor releases them on an early exit too.
    std::vector<EventListener*> list;
    explicit Held(std::vector<EventListener*> l) : list(std::move(l)) {
        for (EventListener* x : list) x->retain();
    }
    ~Held() {
        for (EventListener* x : list) x->release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// Holds a listener's node while its callback runs (the callback may remove it).
struct HoldNode {
    Node* n;
    explicit HoldNode(Node* node) : n(node) { n->retain(); }
    ~HoldNode() { n->release(); }
    HoldNode(const HoldNode&) = delete;
    HoldNode& operator=(const HoldNode&) = delete;
};

bool claims(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
void unclaim(std::vector<int>& ids, int id) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); }
}  // namespace

bool EventDispatcher::dispatchTouchBegan(int id, Vec2 location) {
    // A began for a touch id still in progress restarts that touch.
    for (EventListener* l : listeners_)
        if (auto* t = asTouch(l)) unclaim(t->claimed_, id);
    std::shared_ptr<Touch> touch = touchFor(id, true);
    touch->setTouchInfo(id, location);
    // Sets previous and start to the same point, so a new or restarted touch begins with a zero
    // delta.
    touch->setStart(location);
    if (!inputAllowed()) {
        // Forgetting the touch makes its later moves and end unknown ids: a finger put down during
        // a fade stays ignored after the fade is over.
        touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
        return false;
    }
    Held held(prioritized(EventListener::Type::TOUCH_ONE_BY_ONE));
    bool received = false;
    for (EventListener* l : held.list) {
        // Checked again for each listener, as an earlier callback may have removed it, paused its
        // node or switched input off.
        if (!listenerActive(l) || !enabled_) continue;
        auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
        if (!tl->onTouchBegan) continue;
        // Called through a copy: a callback may replace itself.
        auto began = tl->onTouchBegan;
        Event event(Event::Type::TOUCH);
        event.setCurrentTarget(tl->node_);
        received = true;
        HoldNode hold(tl->node_);
        bool claimed = began(touch.get(), &event);
        // A callback that removed its own listener gets no claim, even if it returned true.
        if (claimed && tl->registered_) tl->claimed_.push_back(id);
        // A claim without swallowing lets the next listener be asked, so one touch can have
        // several claimers.
        if (event.isStopped() || (claimed && tl->swallow_)) break;
    }
    return received;
}

std::vector<EventListener*> EventDispatcher::claimersOf(int id) const {
    std::vector<EventListener*> out;
    for (EventListener* l : listeners_) {
        auto* t = asTouch(l);
        if (t && listenerActive(l) && claims(t->claimed_, id)) out.push_back(l);
    }
    // With one claimer or none there is no order to settle, so the walk over the scene is skipped.
    if (out.size() < 2) return out;
    // Several claimers (none swallowed): the same order as the began.
    std::vector<EventListener*> all = prioritized(EventListener::Type::TOUCH_ONE_BY_ONE);
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&out](EventListener* l) { return std::find(out.begin(), out.end(), l) == out.end(); }),
              all.end());
    return all;
}

bool EventDispatcher::dispatchTouchMoved(int id, Vec2 location) {
    std::shared_ptr<Touch> touch = touchFor(id, false);
    if (!touch) return false;
    // Recorded even while input is blocked. If a touch at x 10 moves to 20 while blocked and then
    // to 25, the delivered delta is 5, not 15.
    touch->setTouchInfo(id, location);
    if (!inputAllowed()) return false;
    Held held(claimersOf(id));
    bool received = false;
    for (EventListener* l : held.list) {
        auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
        // The claim is checked again because an earlier callback may have ended or restarted this
        // touch.
        if (!listenerActive(l) || !enabled_ || !claims(tl->claimed_, id) || !tl->onTouchMoved) continue;
        Event event(Event::Type::TOUCH);
        event.setCurrentTarget(tl->node_);
        received = true;
        HoldNode hold(tl->node_);
        auto moved = tl->onTouchMoved;
        moved(touch.get(), &event);
        if (event.isStopped()) break;
    }
    return received;
}

bool EventDispatcher::endTouch(int id, Vec2 location, bool cancelled) {
    std::shared_ptr<Touch> touch = touchFor(id, false);
    if (!touch) return false;
    touch->setTouchInfo(id, location);
    // Taken out before any callback runs, so a callback that begins the same id gets a fresh
    // touch; the local pointer keeps this one alive.
    touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
    // Claimers in priority order (the ones that can still receive), then
    // every claim of this touch ends, delivered or not.
    std::vector<EventListener*> claimers;
    // Must be read before the claims are wiped below. When input is blocked the list stays empty,
    // and a claimer hears neither ended nor cancelled.
    if (inputAllowed()) claimers = claimersOf(id);
    for (EventListener* l : listeners_)
        if (auto* t = asTouch(l)) unclaim(t->claimed_, id);
    if (claimers.empty()) return false;
    Held held(std::move(claimers));
    bool received = false;
    for (EventListener* l : held.list) {
        auto* tl = static_cast<EventListenerTouchOneByOne*>(l);
        // No claim check here, unlike for moves: the claims are already gone.
        if (!listenerActive(l) || !enabled_) continue;
        auto cb = cancelled ? tl->onTouchCancelled : tl->onTouchEnded;
        if (!cb) continue;
        Event event(Event::Type::TOUCH);
        event.setCurrentTarget(tl->node_);
        received = true;
        HoldNode hold(tl->node_);
        cb(touch.get(), &event);
        if (event.isStopped()) break;
    }
    return received;
}

bool EventDispatcher::dispatchTouchEnded(int id, Vec2 location) { return endTouch(id, location, false); }
bool EventDispatcher::dispatchTouchCancelled(int id, Vec2 location) { return endTouch(id, location, true); }

// Keys have no claims: active keyboard listeners are called in priority order until one stops the
// event.
bool EventDispatcher::dispatchKeyPressed(KeyCode key) {
    if (!inputAllowed()) return false;
    Held held(prioritized(EventListener::Type::KEYBOARD));
    bool received = false;
    for (EventListener* l : held.list) {
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        if (!listenerActive(l) || !enabled_ || !kl->onKeyPressed) continue;
        Event event(Event::Type::KEYBOARD);
        event.setCurrentTarget(kl->node_);
        received = true;
        HoldNode hold(kl->node_);
        auto pressed = kl->onKeyPressed;
        pressed(key, &event);
        if (event.isStopped()) break;
    }
    return received;
}

// Does not depend on who got the press; a listener added in between can receive a release alone.
bool EventDispatcher::dispatchKeyReleased(KeyCode key) {
    if (!inputAllowed()) return false;
    Held held(prioritized(EventListener::Type::KEYBOARD));
    bool received = false;
    for (EventListener* l : held.list) {
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        if (!listenerActive(l) || !enabled_ || !kl->onKeyReleased) continue;
        Event event(Event::Type::KEYBOARD);
        event.setCurrentTarget(kl->node_);
        received = true;
        HoldNode hold(kl->node_);
        auto released = kl->onKeyReleased;
        released(key, &event);
        if (event.isStopped()) break;
    }
    return received;
}

void EventDispatcher::clear() {
    std::vector<EventListener*> gone;
    // The list is emptied first and the releases come last, so anything a destructor triggers
    // finds the dispatcher already reset. nextOrder_ keeps counting.
    gone.swap(listeners_);
    for (EventListener* l : gone) {
        l->registered_ = false;
        if (l->node_) l->node_->listenerCount_ = 0;
        if (auto* t = asTouch(l)) t->claimed_.clear();
    }
    touches_.clear();
    enabled_ = true;
    for (EventListener* l : gone) l->release();
}

}  // namespace eng
