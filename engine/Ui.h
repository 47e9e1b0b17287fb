#pragma once
// UI widgets: buttons and scroll lists.
//
// A button is its own touch listener (scene-graph priority, swallowing): it
// reports BEGAN on a touch that hits it (through its world transform, while
// it and its ancestors are visible and it is enabled and touch-enabled;
// opacity does not matter), MOVED on each move, ENDED when released inside,
// CANCELED when released outside. A button inside a scroll list cannot be
// touched outside the list's view rectangle, nor while the list is disabled;
// a drag past a small threshold inside a list scrolls it and cancels the
// button under the finger.
#include <functional>
#include <string>

#include "engine/Node.h"

namespace eng {
class EventListenerTouchOneByOne;
class Sprite;
}

namespace eng::ui {

class ScrollView;

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    void addTouchEventListener(TouchCallback cb) { callback_ = std::move(cb); }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setTouchEnabled(bool e) { touchEnabled_ = e; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // Whether a world point hits the widget now (visibility, enabled state
    // and the clipping of enclosing scroll lists included).
    bool hitTest(const Vec2& world) const;
    const char* typeName() const override { return "Widget"; }

protected:
    Widget() = default;
    bool initWidget();
    void fire(TouchEventType t);
    ScrollView* enclosingScrollView() const;
    TouchCallback callback_;
    EventListenerTouchOneByOne* listener_ = nullptr;
    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool pressed_ = false;
};

class Button : public Widget {
public:
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);
    void loadTextureNormal(const std::string& file);
    const std::string& getNormalFile() const { return normal_; }
    // The image shown now (pressed while held, disabled while disabled).
    const std::string& getCurrentFile() const;
    void setEnabled(bool e) override;
    const char* typeName() const override { return "Button"; }

protected:
    Button() = default;

private:
    std::string normal_, pressedFile_, disabled_;
};

class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    static ScrollView* create();
    bool init() override;
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    // The view size is the content size; the list is placed by its
    // bottom-left corner (anchor 0, 0).
    void setInnerContainerSize(const Size& s);
    Size getInnerContainerSize() const;
    Node* getInnerContainer() const { return inner_; }
    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int z) override;
    void addChild(Node* child, int z, int tag) override;
    void addChild(Node* child, int z, const std::string& name) override;
    void setBounceEnabled(bool b) { bounce_ = b; }
    bool isBounceEnabled() const { return bounce_; }
    void setScrollBarEnabled(bool b) { scrollBar_ = b; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    void jumpToLeft();
    void jumpToRight();
    void jumpToTop();
    void jumpToBottom();
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    // The inner container's offset (its position in the view).
    Vec2 getInnerContainerPosition() const;
    void setInnerContainerPosition(const Vec2& p);
    // The view rectangle in world space.
    Rect viewRectInWorld() const;
    void update(float dt) override;
    const char* typeName() const override { return "ScrollView"; }

protected:
    ScrollView() = default;
    void onContentSizeChanged() override;

private:
    friend class Widget;
    void clampInner();
    Vec2 minOffset() const;
    Node* inner_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false, scrollBar_ = true;
    // timed scroll
    bool autoScrolling_ = false;
    bool attenuated_ = false;
    Vec2 scrollFrom_, scrollTo_;
    double scrollTime_ = 0, scrollElapsed_ = 0;
    // dragging
    bool dragging_ = false;
    Vec2 dragStart_, dragLast_;
};

}  // namespace eng::ui
