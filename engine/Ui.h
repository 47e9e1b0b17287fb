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
// button under the finger: the button reports CANCELED as the drag starts
// and nothing more for that touch.
//
// The widget is retained while its callback runs, so a callback may remove
// or release the button that sent the event.
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
}

namespace eng::ui {

class ScrollView;

// Distance (design units) a touch must move from where it began before an
// enclosing scroll list takes it over as a drag.
inline constexpr float kScrollDragThreshold = 10.0f;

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
    // Whether a touch that hits the widget stops there (default: yes).
    void setSwallowTouches(bool s);
    bool isSwallowTouches() const;
    // True while a touch that began on the widget is held inside it.
    bool isPressed() const { return pressed_; }
    const char* typeName() const override { return "Widget"; }

    // Re-registers the touch listener when the widget comes back after a
    // clean-up (which removes listeners).
    void onEnter() override;
    // Leaving the scene lets go of a touch in progress (a list it was
    // dragging stops).
    void onExit() override;

protected:
    Widget() = default;
    ~Widget() override;
    bool initWidget();
    void fire(TouchEventType t);
    ScrollView* enclosingScrollView() const;
    // Touch handling; the default is a button's (press, move, release).
    virtual bool touchBegan(Touch* touch);
    virtual void touchMoved(Touch* touch);
    virtual void touchEnded(Touch* touch, bool cancelled);
    // Called when the pressed state or the enabled state changes.
    virtual void onStateChanged() {}
    TouchCallback callback_;
    EventListenerTouchOneByOne* listener_ = nullptr;
    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool pressed_ = false;

private:
    void letGo();
    int activeTouch_ = -1;      // the touch this widget claimed, -1 for none
    bool handedOver_ = false;   // that touch now drags the enclosing list
    ScrollView* dragList_ = nullptr;  // that list, retained while it drags
    Vec2 touchStart_;
};

class Button : public Widget {
public:
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    // A button without an image (content size 0 x 0 until one is loaded).
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);
    // Replaces the normal image; the content size becomes its size.
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    const std::string& getNormalFile() const { return normal_; }
    // The image shown now (pressed while held, disabled while disabled;
    // the normal image when the state has no image of its own).
    const std::string& getCurrentFile() const;
    // The sprite child that shows the current image (drawn below every
    // other child of the button).
    Sprite* getImageSprite() const { return image_; }
    void setEnabled(bool e) override;
    // Removes the children added to the button; its image sprite stays.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // Opacity and colour also apply to the image sprite.
    void setOpacity(int o) override;
    void setColor(const Color3B& c) override;
    const char* typeName() const override { return "Button"; }

protected:
    Button() = default;
    ~Button() override;
    void onStateChanged() override;
    void onContentSizeChanged() override;

private:
    template <class T, class... A>
    friend T* eng::createAutoreleased(A&&... args);
    void refreshImage();
    std::string normal_, pressedFile_, disabled_;
    Sprite* image_ = nullptr;
};

// A scroll list. Its content size is its view size; it is placed by its
// bottom-left corner (the anchor stays (0, 0)). Children added to it go into
// the inner container, whose anchor is (0, 0) too.
//
// Scroll offset: getInnerContainerPosition() is the inner container's
// bottom-left corner in the list's own space (the view's origin is (0, 0)).
//   x: 0 at the left end; viewW - innerW (negative) at the right end.
//   y: viewH - innerH at the top end (the inner container's top edge on the
//      view's top edge); 0 at the bottom end.
// An axis the list does not scroll along stays at its left / top end, and an
// inner container smaller than the view sits at the view's left / top (so a
// vertical list whose inner container is shorter than the view has the
// positive y offset viewH - innerH and does not scroll). A new list shows its
// left / top end.
//
// Touches: a list is a touch listener too (scene-graph priority, so asked
// after its buttons; swallowing). It claims a touch that begins inside its
// view rectangle while it is visible, enabled and touch-enabled, and a touch
// a button claimed is handed to it once it moves past kScrollDragThreshold.
// While dragged, the offset follows the finger along the list's direction
// (in the list's own units), clamped to the scroll range; with bounce on it
// may be pulled up to a quarter of the view past an end and springs back
// (0.2 s, eased) when released. A drag stops a timed scroll. The list's own
// touches do not fire its touch callback.
class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    static ScrollView* create();
    bool init() override;
    void setDirection(Direction d);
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
    // Child queries through a ScrollView pointer look into the inner
    // container too (through a plain Node pointer they see the container).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    void removeChild(Node* child, bool cleanup = true);
    // Empties the inner container (the container itself stays), also when
    // called through a plain Node pointer.
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // The anchor of a list is always (0, 0).
    void setAnchorPoint(const Vec2& a) override;
    void setBounceEnabled(bool b) { bounce_ = b; }
    bool isBounceEnabled() const { return bounce_; }
    void setScrollBarEnabled(bool b) { scrollBar_ = b; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    // Jumps stop a timed scroll and move at once.
    void jumpToLeft();
    void jumpToRight();
    void jumpToTop();
    void jumpToBottom();
    // Timed scrolls to an end over `seconds` of ticks (0 or less: a jump).
    // Attenuated scrolls ease out (fast start, slow end; cubic); the others
    // move linearly. Only the named axis moves.
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    bool isAutoScrolling() const { return autoScrolling_; }
    // True while a touch drags the list.
    bool isDragging() const { return dragging_; }
    // The inner container's offset (its position in the view), see above.
    Vec2 getInnerContainerPosition() const;
    // Sets the offset, clamped to the scroll range.
    void setInnerContainerPosition(const Vec2& p);
    // The view rectangle in world space (axis-aligned box of the view).
    Rect viewRectInWorld() const;
    // Disabling stops a drag in progress and blocks new ones and the
    // list's buttons; code can still jump and scroll the list.
    void setEnabled(bool e) override;
    void update(float dt) override;
    void onEnter() override;
    const char* typeName() const override { return "ScrollView"; }

protected:
    ScrollView() = default;
    ~ScrollView() override;
    void onContentSizeChanged() override;
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch, bool cancelled) override;

private:
    friend class Widget;
    template <class T, class... A>
    friend T* eng::createAutoreleased(A&&... args);
    void clampInner();
    Vec2 minOffset() const;
    Vec2 maxOffset() const;
    Vec2 clampOffset(Vec2 p) const;
    void startScroll(Vec2 target, float seconds, bool attenuated);
    void stopScroll();
    // Drag protocol, used by the list's own listener and by its buttons.
    bool acceptsDrag() const;
    void dragBegin(int touchId, Vec2 startWorld);
    // Returns true when the touch drags the list (past the threshold).
    bool dragMove(int touchId, Vec2 previousWorld, Vec2 world);
    void dragEnd(int touchId);
    Node* inner_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false, scrollBar_ = true;
    Size viewSize_;
    // timed scroll
    bool autoScrolling_ = false;
    bool attenuated_ = false;
    Vec2 scrollFrom_, scrollTo_;
    double scrollTime_ = 0, scrollElapsed_ = 0;
    // dragging
    bool dragging_ = false;
    Vec2 dragStart_, dragLast_;
    int dragTouch_ = -1;
    Vec2 dragRaw_;  // where the finger would put the offset, unclamped
};

}  // namespace eng::ui
