#pragma once
// Touch and keyboard dispatch.
//
// Touch listeners are one-by-one, with scene-graph priority: the listener
// whose node is drawn later is asked first. A listener claims a touch by
// returning true from its began callback; moved, ended and cancelled then go
// to the claimers only. A swallowing claimer stops the began from reaching
// anyone after it. Listeners of nodes that are paused or not running get
// nothing. The dispatcher has one global on/off switch, and the director
// blocks input while a scene transition runs. Listeners added or removed
// during dispatch are safe: a removed listener gets nothing more.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

class Touch {
public:
    int getId() const { return id_; }
    // Location in design (world) coordinates, y up.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void setTouchInfo(int id, Vec2 location);  // moves: previous <- location
    void setStart(Vec2 p) { start_ = previous_ = location_ = p; }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return current_; }
    void setCurrentTarget(Node* n) { current_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* current_ = nullptr;
};

enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_MENU = 15,
};

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD };
    Type getType() const { return type_; }
    Node* getSceneGraphNode() const { return node_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type t) : type_(t) {}
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool registered_ = false;
    unsigned long long order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;  // touch ids this listener claimed
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool init() { return true; }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventDispatcher {
public:
    static EventDispatcher& instance();

    // Retains the listener; it lives until removed or its node is cleaned up.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    std::size_t listenerCount() const;
    std::size_t listenerCount(const Node* node) const;

    // The global switch: while off, nothing reaches any listener.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    // Input entry points (design coordinates). Return true when a listener
    // callback was called for the event. Moved / ended / cancelled go to the
    // claimers of that touch id only; an unknown id is ignored.
    bool dispatchTouchBegan(int id, Vec2 location);
    bool dispatchTouchMoved(int id, Vec2 location);
    bool dispatchTouchEnded(int id, Vec2 location);
    bool dispatchTouchCancelled(int id, Vec2 location);
    bool dispatchKeyPressed(KeyCode key);
    bool dispatchKeyReleased(KeyCode key);

    void clear();

private:
    bool inputAllowed() const;
    bool listenerActive(const EventListener* l) const;
    std::vector<EventListener*> listeners_;
    std::vector<std::shared_ptr<Touch>> touches_;  // touches in progress
    std::shared_ptr<Touch> touchFor(int id, bool create);
    bool endTouch(int id, Vec2 location, bool cancelled);
    // Active listeners of a type, the node drawn last first.
    std::vector<EventListener*> prioritized(EventListener::Type type) const;
    // Active claimers of a touch, in the same order.
    std::vector<EventListener*> claimersOf(int id) const;
    bool enabled_ = true;
    unsigned long long nextOrder_ = 0;
};

}  // namespace eng
