#pragma once
// The scene-graph node. Children are kept in draw order: ascending local z,
// then order of arrival. Children with negative z draw before their parent.
//
// Transform (node to parent): q -> P + R*S*(q - A), with A = anchor x content
// size, S the (possibly negative) scale, R the rotation in degrees clockwise.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Action;
class Scene;

// Identifies a scheduled member callback: the bytes of the member pointer.
struct ScheduleKey {
    std::string bytes;
    bool operator==(const ScheduleKey&) const = default;
    template <class T>
    static ScheduleKey of(void (T::*fn)(float)) {
        ScheduleKey k;
        k.bytes.assign(reinterpret_cast<const char*>(&fn), sizeof(fn));
        return k;
    }
    static ScheduleKey named(const std::string& name) { return ScheduleKey{"#" + name}; }
};

inline constexpr unsigned kRepeatForever = 0xfffffffeu;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init() { return true; }

    // ---- geometry ------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The uniform scale; meaningful when both axes agree (returns the x scale).
    float getScale() const { return scaleX_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // ---- appearance ----------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Opacity is an exact integer 0..255 (values outside are clamped).
    virtual void setOpacity(int o);
    int getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    // ---- identity ------------------------------------------------------
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    // The engine class name of the node ("Node", "Sprite", ...), for queries.
    virtual const char* typeName() const { return "Node"; }

    // ---- hierarchy -----------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);  // the first with that tag
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren();  // with clean-up
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in draw order (ascending z, then arrival).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    // The scene this node is attached to, or null.
    Scene* getScene() const;

    // ---- transforms ----------------------------------------------------
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    // The world-to-node transform; `ok` is false when some scale up the
    // chain is zero (the transform is singular).
    AffineTransform getWorldToNodeTransform(bool* ok = nullptr) const;
    // Content rectangle through the node-to-parent transform, in the
    // parent's space; children excluded; visibility ignored.
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;  // singular: a point in no box
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;

    // ---- actions -------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- scheduler -----------------------------------------------------
    // Repeating: first call one interval after scheduling (or after `delay`
    // when a delay is given), then every interval; `repeat` extra calls after
    // the first (kRepeatForever for no end).
    template <class T>
    void schedule(void (T::*fn)(float), float interval = 0, unsigned repeat = kRepeatForever, float delay = 0) {
        T* self = static_cast<T*>(this);
        scheduleKeyed(ScheduleKey::of(fn), [self, fn](float dt) { (self->*fn)(dt); }, interval, repeat, delay, false);
    }
    // Once, after `delay` seconds (0: at the next scheduler update). A second
    // call while one is pending adds an independent timer.
    template <class T>
    void scheduleOnce(void (T::*fn)(float), float delay) {
        T* self = static_cast<T*>(this);
        scheduleKeyed(ScheduleKey::of(fn), [self, fn](float dt) { (self->*fn)(dt); }, 0, 0, delay, true);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) { unscheduleKeyed(ScheduleKey::of(fn)); }
    template <class T>
    bool isScheduled(void (T::*fn)(float)) const { return isScheduledKeyed(ScheduleKey::of(fn)); }
    // Closure forms keyed by a name.
    void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key) { unscheduleKeyed(ScheduleKey::named(key)); }
    void unscheduleAllCallbacks();
    // Calls update(dt) every tick.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}

    void scheduleKeyed(const ScheduleKey& key, std::function<void(float)> fn, float interval, unsigned repeat,
                       float delay, bool once);
    void unscheduleKeyed(const ScheduleKey& key);
    bool isScheduledKeyed(const ScheduleKey& key) const;

    // ---- life cycle ----------------------------------------------------
    // A node is running while it is attached to the running scene graph
    // (entered and not exited). Entering resumes its actions, timers and
    // listeners; exiting pauses them.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and timers and removes listeners, recursively.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    // Pauses / resumes this node's actions, timers and listeners (not its
    // children's).
    void pause();
    void resume();
    bool isPaused() const { return paused_ || !running_; }

    // Draw-order visit used by dispatch, rendering and queries: calls `fn`
    // on this node and its descendants in the order they are drawn.
    void visitInDrawOrder(const std::function<void(Node*)>& fn);

    // Arrival counter value (for stable ordering).
    unsigned arrival() const { return arrival_; }

    // When set (layers, scenes, menus) the position places the bottom-left
    // corner and the anchor only sets the centre of scale and rotation:
    // q -> P + A + R*S*(q - A).
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    Node();
    ~Node() override;
    virtual void onContentSizeChanged() {}

private:
    friend class EventDispatcher;  // keeps listenerCount_
    void insertChild(Node* child, int z);
    void detachChild(std::size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    int opacity_ = 255;
    Color3B color_;
    int tag_ = -1;
    std::string name_;
    int localZ_ = 0;
    unsigned arrival_ = 0;
    int listenerCount_ = 0;  // event listeners registered for this node
    Node* parent_ = nullptr;
    std::vector<Node*> children_;  // kept in draw order
    bool running_ = false;
    bool paused_ = false;
    bool ignoreAnchor_ = false;
};

}  // namespace eng
