// UI widgets: buttons and scroll lists (see Ui.h for the rules).
#include "engine/Ui.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Assets.h"
#include "engine/Events.h"
#include "engine/Sprite.h"

namespace eng::ui {

namespace {

// Bounce: how far a drag may pull the list past an end (fraction of the view
// along that axis), how much of the finger's overshoot it follows, and how
// long the list takes to spring back when released.
constexpr float kOverscrollLimit = 0.25f;
constexpr float kOverscrollFollow = 0.5f;
constexpr float kBounceBackSeconds = 0.2f;

// std::max and std::min would let a NaN through into a node's position, so it is turned into the
// low bound first.
float clampAxis(float v, float lo, float hi) {
    if (std::isnan(v)) return lo;
    return std::min(std::max(v, lo), hi);
}

// The point is brought into the node's own coordinates, so a rotated or scaled node is tested on
// its real outline and not on a box around it. A node without a usable inverse transform is not
// hit at all.
bool inLocalRect(const Node* node, const Size& size, const Vec2& world) {
    bool ok = true;
    AffineTransform toNode = node->getWorldToNodeTransform(&ok);
    if (!ok) return false;
    return Rect(0, 0, size.width, size.height).containsPoint(toNode.apply(world));
}

// Ease-out curve of attenuated scrolls: fast start, slow end.
double easeOut(double t) {
    // The ends map to themselves; at half time the result is already 1 - 0.125 = 0.875.
    double u = 1.0 - t;
    return 1.0 - u * u * u;
}

}  // namespace

// ---------------------------------------------------------------- Widget

Widget::~Widget() {
    // Gives back the reference to a list that is still being dragged through this widget.
    letGo();
    if (listener_) {
        // The handlers hold a bare pointer to this widget, so the listener has to leave the
        // dispatcher before the widget is gone.
        if (listener_->isRegistered()) EventDispatcher::instance().removeEventListener(listener_);
        listener_->release();
        listener_ = nullptr;
    }
}

bool Widget::initWidget() {
    // A repeated init keeps the first listener, so the widget is not registered twice.
    if (listener_) return true;
    listener_ = EventListenerTouchOneByOne::create();
    if (!listener_) return false;
    // This reference keeps the listener alive while it is unregistered, because onEnter registers
    // the same object again. The destructor gives it back.
    listener_->retain();
    listener_->setSwallowTouches(true);
    // The widget is retained for the whole handler, so a callback may remove
    // or release it without pulling it out from under the handler.
    Widget* self = this;
    listener_->onTouchBegan = [self](Touch* t, Event*) {
        if (!t) return false;
        self->retain();
        bool claimed = self->touchBegan(t);
        // The answer was saved in a local because this release may destroy the widget.
        self->release();
        return claimed;
    };
    listener_->onTouchMoved = [self](Touch* t, Event*) {
        if (!t) return;
        self->retain();
        self->touchMoved(t);
        self->release();
    };
    listener_->onTouchEnded = [self](Touch* t, Event*) {
        if (!t) return;
        self->retain();
        self->touchEnded(t, false);
        self->release();
    };
    listener_->onTouchCancelled = [self](Touch* t, Event*) {
        if (!t) return;
        self->retain();
        self->touchEnded(t, true);
        self->release();
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

void Widget::onEnter() {
    Node::onEnter();
    if (listener_ && !listener_->isRegistered()) {
        // Cleaned up and attached again: a touch it held is gone.
        letGo();
        // letGo clears pressed_ without telling the subclass, so the picture is refreshed here.
        onStateChanged();
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener_, this);
    }
}

void Widget::onExit() {
    // Read before letGo clears it. The subclass is told about the change, but the touch callback
    // gets no event when a pressed widget leaves the scene.
    bool wasPressed = pressed_;
    letGo();
    if (wasPressed) onStateChanged();
    Node::onExit();
}

// Drops the touch in hand, whether it is a press or a drag passed on to a list. It neither redraws
// nor fires an event; callers that need the look refreshed call onStateChanged themselves. The id
// is saved first because dragEnd ignores an id that is not the one it is following.
void Widget::letGo() {
    int id = activeTouch_;
    activeTouch_ = -1;
    handedOver_ = false;
    if (ScrollView* list = dragList_) {
        // Cleared before the calls below, so that a nested letGo cannot release the list a second
        // time.
        dragList_ = nullptr;
        list->dragEnd(id);
        list->release();
    }
    pressed_ = false;
}

void Widget::setSwallowTouches(bool s) {
    if (listener_) listener_->setSwallowTouches(s);
}

bool Widget::isSwallowTouches() const { return listener_ && listener_->isSwallowTouches(); }

// The touch handlers call this last, after their own state is settled, so a callback may disable,
// move or remove the widget without a later step undoing its work.
void Widget::fire(TouchEventType t) {
    if (!callback_) return;
    // A copy: the callback may replace itself.
    TouchCallback cb = callback_;
    cb(this, t);
}

// Finds the nearest list above. The walk passes through the list's inner container, which is the
// real parent of the list's children. With nested lists the innermost is the one returned, even if
// it does not accept drags.
ScrollView* Widget::enclosingScrollView() const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* sv = dynamic_cast<ScrollView*>(n)) return sv;
    }
    return nullptr;
}

// Decides whether a world point counts as on this widget. It is asked again on moves and at the
// end of a touch, so hiding or disabling the widget in mid-press makes the release a cancel.
bool Widget::hitTest(const Vec2& world) const {
    if (!enabled_ || !touchEnabled_) return false;
    if (!isVisible()) return false;
    for (const Node* n = getParent(); n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        // A disabled widget also blocks the widgets inside it. An ancestor's touchEnabled_ is not
        // looked at.
        if (auto* w = dynamic_cast<const Widget*>(n); w && !w->isEnabled()) return false;
    }
    if (!inLocalRect(this, getContentSize(), world)) return false;
    // Every enclosing list clips its content to its view rectangle.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        if (auto* sv = dynamic_cast<const ScrollView*>(n)) {
            // Without this test a row scrolled out of sight could still be pressed outside the
            // list's frame.
            if (!inLocalRect(sv, sv->getContentSize(), world)) return false;
        }
    }
    return true;
}

bool Widget::touchBegan(Touch* touch) {
    Vec2 at = touch->getLocation();
    // A miss returns before letGo, so a touch already held goes on undisturbed.
    if (!hitTest(at)) return false;
    // A new touch takes over from one whose end never arrived.
    letGo();
    activeTouch_ = touch->getId();
    touchStart_ = at;
    pressed_ = true;
    onStateChanged();
    fire(TouchEventType::BEGAN);
    return true;
}

// A touch starts as a press and may turn into a list drag once, with no way back. While it is a
// press, sliding off and on again toggles the pressed look; after the change every move goes to
// the list.
void Widget::touchMoved(Touch* touch) {
    if (touch->getId() != activeTouch_) return;
    Vec2 at = touch->getLocation();
    if (handedOver_) {
        if (dragList_) dragList_->dragMove(activeTouch_, touch->getPreviousLocation(), at);
        return;
    }
    ScrollView* sv = enclosingScrollView();
    // The distance is measured from where the finger went down, not from the last move, so a slow
    // drag adds up to the threshold too.
    if (sv && sv->acceptsDrag() && at.distance(touchStart_) > kScrollDragThreshold) {
        // The list takes the touch over as a drag; the button lets go.
        handedOver_ = true;
        // The drag outlasts this call, and the list could be removed meanwhile; letGo or
        // touchEnded releases it.
        sv->retain();
        dragList_ = sv;
        sv->dragBegin(activeTouch_, touchStart_);
        // The start point is replayed as the previous one. The distance already exceeds the
        // threshold that dragMove checks, so the list moves at once by the whole way covered.
        sv->dragMove(activeTouch_, touchStart_, at);
        // pressed_ may be false already if the finger had slid off; the cancel event below is sent
        // in both cases.
        if (pressed_) {
            pressed_ = false;
            onStateChanged();
        }
        fire(TouchEventType::CANCELED);
        return;
    }
    bool inside = hitTest(at);
    if (inside != pressed_) {
        pressed_ = inside;
        onStateChanged();
    }
    fire(TouchEventType::MOVED);
}

void Widget::touchEnded(Touch* touch, bool cancelled) {
    if (touch->getId() != activeTouch_) return;
    int id = activeTouch_;
    // Cleared before the callback runs, so the widget no longer counts as holding this touch.
    activeTouch_ = -1;
    if (handedOver_) {
        handedOver_ = false;
        if (ScrollView* list = dragList_) {
            dragList_ = nullptr;
            list->dragEnd(id);
            list->release();
        }
        // No event here: the callback got CANCELED when the list took the touch over.
        return;
    }
    // Judged by the place of release and not by pressed_, so a finger that comes back on its last
    // step still counts as inside.
    bool inside = !cancelled && hitTest(touch->getLocation());
    if (pressed_) {
        pressed_ = false;
        onStateChanged();
    }
    fire(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

// ---------------------------------------------------------------- Button

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    return createAutoreleased<Button>(normal, pressed, disabled);
}

Button::~Button() {
    if (image_) {
        image_->release();
        image_ = nullptr;
    }
}

bool Button::init() { return init("", "", ""); }

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    if (!Node::init()) return false;
    Node::setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Both names are stored before loadTextureNormal, whose refresh chooses among all three files.
    pressedFile_ = pressed;
    disabled_ = disabled;
    if (!image_) {
        image_ = Sprite::create();
        if (!image_) return false;
        image_->retain();
        // The lowest possible order puts the picture behind the children the app adds.
        // Node::addChild is named outright to go past any override.
        Node::addChild(image_, INT_MIN);
    }
    loadTextureNormal(normal);
    // Comes last, so the button has its picture and size before it can receive touches.
    return initWidget();
}

void Button::loadTextureNormal(const std::string& file) {
    normal_ = file;
    // Only the normal image sets the size. A pressed or disabled image of another size leaves the
    // touch area as it is.
    setContentSize(file.empty() ? Size() : assets::imageSize(file));
    refreshImage();
}

void Button::loadTexturePressed(const std::string& file) {
    pressedFile_ = file;
    refreshImage();
}

void Button::loadTextureDisabled(const std::string& file) {
    disabled_ = file;
    refreshImage();
}

// Disabled goes before pressed, and an empty name falls through to the next choice. A disabled
// button without a disabled image therefore shows the pressed or normal one.
const std::string& Button::getCurrentFile() const {
    if (!enabled_ && !disabled_.empty()) return disabled_;
    if (pressed_ && !pressedFile_.empty()) return pressedFile_;
    return normal_;
}

void Button::setEnabled(bool e) {
    if (e == enabled_) return;
    Widget::setEnabled(e);
    // getCurrentFile reads enabled_, so the refresh has to follow the base call.
    refreshImage();
}

// Removes the app's children and spares the button's own picture. It works on a retained copy,
// since removing a child changes the real list and may run code that removes others; the parent
// check skips those already gone.
void Button::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> kids = Node::getChildren();
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c != image_ && c->getParent() == this) removeChild(c, cleanup);
        c->release();
    }
}

void Button::setOpacity(int o) {
    Widget::setOpacity(o);
    // Passes on the value the base class now reports, not the raw argument.
    if (image_) image_->setOpacity(getOpacity());
}

void Button::setColor(const Color3B& c) {
    Widget::setColor(c);
    if (image_) image_->setColor(c);
}

void Button::onStateChanged() { refreshImage(); }

void Button::onContentSizeChanged() {
    if (image_) image_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
}

// Brings the picture in line with the button's whole state, so it can be called after any change
// and any number of times. With no file to show, the picture is hidden and keeps its last texture.
void Button::refreshImage() {
    if (!image_) return;
    const std::string& file = getCurrentFile();
    if (file.empty()) {
        image_->setVisible(false);
    } else {
        // Setting an equal name would look the image size up again for nothing.
        if (image_->getImageFile() != file) image_->setTexture(file);
        image_->setVisible(true);
    }
    image_->setOpacity(getOpacity());
    image_->setColor(getColor());
    image_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
}

// ---------------------------------------------------------------- ScrollView

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

ScrollView::~ScrollView() {
    if (inner_) {
        inner_->release();
        inner_ = nullptr;
    }
}

bool ScrollView::init() {
    if (!Node::init()) return false;
    Node::setAnchorPoint(Vec2::ZERO);
    if (!inner_) {
        Node* inner = Node::create();
        if (!inner) return false;
        inner->setAnchorPoint(Vec2::ZERO);
        // Attached before inner_ is set, so the forwarding addChild of this
        // class does not take it for a child of its own.
        Node::addChild(inner, 0);
        if (inner->getParent() != this) return false;
        inner->retain();
        inner_ = inner;
    }
    // The starting height from which onContentSizeChanged measures the next change.
    viewSize_ = getContentSize();
    clampInner();
    return initWidget();
}

void ScrollView::setDirection(Direction d) {
    direction_ = d;
    // An axis that no longer scrolls has a single allowed offset, so the container snaps back to
    // it.
    clampInner();
}

// The argument is ignored on purpose: the view rectangle and the offsets are counted from the
// bottom-left corner.
void ScrollView::setAnchorPoint(const Vec2&) { Node::setAnchorPoint(Vec2::ZERO); }

void ScrollView::setInnerContainerSize(const Size& s) {
    if (!inner_) return;
    // Negative and non-finite sizes become 0, which keeps the offset arithmetic finite on this
    // side.
    Size size(std::isfinite(s.width) ? std::max(0.0f, s.width) : 0.0f,
              std::isfinite(s.height) ? std::max(0.0f, s.height) : 0.0f);
    // Keep the top-left corner where it is.
    Vec2 p = inner_->getPosition();
    // Positions are those of the bottom edge, so growing from 400 to 1000 moves y from 0 to -600
    // and the top stays put.
    p.y += inner_->getContentSize().height - size.height;
    inner_->setContentSize(size);
    // The new size has to be set first, because clampOffset works out its range from it.
    inner_->setPosition(clampOffset(p));
}

Size ScrollView::getInnerContainerSize() const { return inner_ ? inner_->getContentSize() : Size(); }

void ScrollView::onContentSizeChanged() {
    Size view = getContentSize();
    if (inner_) {
        // Keep the inner container's top-left corner on the view's.
        Vec2 p = inner_->getPosition();
        // A view growing from 400 to 500 lifts the container by 100, for example from y -600 to
        // -500, which is again the top end for a height of 1000.
        p.y += view.height - viewSize_.height;
        viewSize_ = view;
        inner_->setPosition(clampOffset(p));
    } else {
        viewSize_ = view;
    }
}

void ScrollView::addChild(Node* child) {
    // Children go into the moving container, so scrolling shifts one node. Before init has made
    // it, they go to the list itself. The other overloads and the child queries follow the same
    // rule.
    if (inner_) inner_->addChild(child);
    else Node::addChild(child);
}

void ScrollView::addChild(Node* child, int z) {
    if (inner_) inner_->addChild(child, z);
    else Node::addChild(child, z);
}

void ScrollView::addChild(Node* child, int z, int tag) {
    if (inner_) inner_->addChild(child, z, tag);
    else Node::addChild(child, z, tag);
}

void ScrollView::addChild(Node* child, int z, const std::string& name) {
    if (inner_) inner_->addChild(child, z, name);
    else Node::addChild(child, z, name);
}

const std::vector<Node*>& ScrollView::getChildren() const {
    return inner_ ? inner_->getChildren() : Node::getChildren();
}

std::size_t ScrollView::getChildrenCount() const {
    return inner_ ? inner_->getChildrenCount() : Node::getChildrenCount();
}

Node* ScrollView::getChildByTag(int tag) const {
    return inner_ ? inner_->getChildByTag(tag) : Node::getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return inner_ ? inner_->getChildByName(name) : Node::getChildByName(name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The inner container cannot be removed by this call; the list's other methods depend on it.
    if (!child || child == inner_) return;
    if (inner_ && child->getParent() == inner_) inner_->removeChild(child, cleanup);
    else Node::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (inner_) inner_->removeAllChildrenWithCleanup(cleanup);
}

// The lowest position of the container: the right end in x and the top end in y. For a view of 400
// and content of 1000 both are -600 on a scrolling axis.
Vec2 ScrollView::minOffset() const {
    Size view = getContentSize();
    Size in = getInnerContainerSize();
    bool scrollsX = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    float x = scrollsX ? std::min(0.0f, view.width - in.width) : 0.0f;
    // Content shorter than the view gives a positive value: 300 in 400 sits at y 100, flush with
    // the top.
    float y = view.height - in.height;  // the top end
    return {x, y};
}

Vec2 ScrollView::maxOffset() const {
    Size view = getContentSize();
    Size in = getInnerContainerSize();
    bool scrollsY = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    float top = view.height - in.height;
    // Tall content may rise until its bottom edge meets the view's, at 0. Short content, or a list
    // that does not scroll vertically, gets the same value as minOffset and stays at the top.
    return {0.0f, scrollsY ? std::max(top, 0.0f) : top};
}

Vec2 ScrollView::clampOffset(Vec2 p) const {
    Vec2 lo = minOffset(), hi = maxOffset();
    return {clampAxis(p.x, lo.x, hi.x), clampAxis(p.y, lo.y, hi.y)};
}

void ScrollView::clampInner() {
    if (inner_) inner_->setPosition(clampOffset(inner_->getPosition()));
}

Vec2 ScrollView::getInnerContainerPosition() const { return inner_ ? inner_->getPosition() : Vec2(); }

void ScrollView::setInnerContainerPosition(const Vec2& p) {
    if (inner_) inner_->setPosition(clampOffset(p));
}

Rect ScrollView::viewRectInWorld() const {
    Size view = getContentSize();
    // For a rotated list this is the upright box around the view, which is larger than the view
    // itself.
    return getNodeToWorldTransform().applyRect(Rect(0, 0, view.width, view.height));
}

// ---- jumps and timed scrolls

void ScrollView::stopScroll() {
    if (autoScrolling_) {
        autoScrolling_ = false;
        unscheduleUpdate();
    }
}

// All jumps, timed scrolls and the bounce-back come through here. A new call replaces a scroll
// under way and starts from where the content is now.
void ScrollView::startScroll(Vec2 target, float seconds, bool attenuated) {
    if (!inner_) return;
    target = clampOffset(target);
    // Zero, negative, NaN and infinite times all become an immediate jump.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        stopScroll();
        inner_->setPosition(target);
        return;
    }
    autoScrolling_ = true;
    attenuated_ = attenuated;
    scrollFrom_ = inner_->getPosition();
    scrollTo_ = target;
    scrollTime_ = seconds;
    scrollElapsed_ = 0;
    // A fresh update timer, so the scroll counts from the next update that
    // follows this call (not from one already under way).
    unscheduleUpdate();
    scheduleUpdate();
}

// The content moves opposite to the view, so left is the largest x and top is the smallest y. The
// other axis keeps its present offset.
void ScrollView::jumpToLeft() { startScroll({maxOffset().x, getInnerContainerPosition().y}, 0, false); }
void ScrollView::jumpToRight() { startScroll({minOffset().x, getInnerContainerPosition().y}, 0, false); }
void ScrollView::jumpToTop() { startScroll({getInnerContainerPosition().x, minOffset().y}, 0, false); }
void ScrollView::jumpToBottom() { startScroll({getInnerContainerPosition().x, maxOffset().y}, 0, false); }

void ScrollView::scrollToLeft(float seconds, bool attenuated) {
    startScroll({maxOffset().x, getInnerContainerPosition().y}, seconds, attenuated);
}
void ScrollView::scrollToRight(float seconds, bool attenuated) {
    startScroll({minOffset().x, getInnerContainerPosition().y}, seconds, attenuated);
}
void ScrollView::scrollToTop(float seconds, bool attenuated) {
    startScroll({getInnerContainerPosition().x, minOffset().y}, seconds, attenuated);
}
void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    startScroll({getInnerContainerPosition().x, maxOffset().y}, seconds, attenuated);
}

void ScrollView::update(float dt) {
    if (!autoScrolling_ || !inner_) {
        stopScroll();
        // stopScroll leaves the timer alone when no scroll is marked as running, so it is dropped
        // here as well.
        unscheduleUpdate();
        return;
    }
    if (std::isfinite(dt) && dt > 0) scrollElapsed_ += dt;
    // The small tolerance keeps rounding in the summed steps from costing an extra frame.
    bool done = scrollElapsed_ >= scrollTime_ - 1e-6;
    if (done) {
        autoScrolling_ = false;
        unscheduleUpdate();
        // Clamped again, since sizes or direction may have changed after the target was chosen.
        inner_->setPosition(clampOffset(scrollTo_));
        return;
    }
    // startScroll lets only positive finite times get this far, so the divisor is not zero.
    double t = scrollElapsed_ / scrollTime_;
    double k = attenuated_ ? easeOut(t) : t;
    Vec2 d = scrollTo_ - scrollFrom_;
    // From -600 to 0 at half time, a linear scroll is at -300 and an attenuated one at -75.
    inner_->setPosition(Vec2(static_cast<float>(scrollFrom_.x + d.x * k), static_cast<float>(scrollFrom_.y + d.y * k)));
}

void ScrollView::onEnter() {
    Widget::onEnter();
    // A clean-up drops the update timer; a scroll under way goes on.
    if (autoScrolling_) {
        unscheduleUpdate();
        scheduleUpdate();
    }
}

void ScrollView::setEnabled(bool e) {
    Widget::setEnabled(e);
    // Disabling the list in mid-drag ends the drag, and pulled content goes straight back into
    // range without the spring.
    if (!e && dragTouch_ != -1) {
        dragTouch_ = -1;
        if (dragging_) {
            dragging_ = false;
            clampInner();
        }
    }
}

// ---- dragging

bool ScrollView::acceptsDrag() const { return enabled_ && touchEnabled_; }

void ScrollView::dragBegin(int touchId, Vec2 startWorld) {
    // A new touch takes over from one whose end never arrived.
    dragTouch_ = touchId;
    // Nothing moves yet, and a timed scroll goes on until dragMove sees the threshold passed.
    dragging_ = false;
    dragStart_ = dragLast_ = startWorld;
}

// Returns true once the touch is a real drag, even if this step moves nothing, and false while it
// could still be a tap or belongs to another touch.
bool ScrollView::dragMove(int touchId, Vec2 previousWorld, Vec2 world) {
    if (touchId != dragTouch_ || !inner_) return false;
    if (!acceptsDrag()) {
        dragEnd(touchId);
        return false;
    }
    if (!dragging_) {
        if (world.distance(dragStart_) <= kScrollDragThreshold) {
            dragLast_ = world;
            return false;
        }
        dragging_ = true;
        stopScroll();
        // dragRaw_ follows the finger without the bounce damping; the position shown is derived
        // from it at each step.
        dragRaw_ = inner_->getPosition();
        previousWorld = dragStart_;  // the content follows the finger from where it went down
    }
    dragLast_ = world;
    bool ok = true;
    AffineTransform toNode = getWorldToNodeTransform(&ok);
    if (!ok) return true;
    // Taking the difference of two converted points cancels the translation and keeps scale and
    // rotation: in a list scaled by 2, a finger move of 20 scrolls by 10.
    Vec2 delta = toNode.apply(world) - toNode.apply(previousWorld);
    if (direction_ == Direction::VERTICAL || direction_ == Direction::NONE) delta.x = 0;
    if (direction_ == Direction::HORIZONTAL || direction_ == Direction::NONE) delta.y = 0;
    // A non-finite step would stay in dragRaw_ and spoil the later moves of this drag.
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return true;
    dragRaw_ += delta;
    Vec2 held = clampOffset(dragRaw_);
    if (bounce_) {
        // Past an end the list follows the finger part of the way, up to a
        // limit; the finger's overshoot counts only up to that limit too, so
        // reversing brings the list back at once.
        Size view = getContentSize();
        float limX = view.width * kOverscrollLimit, limY = view.height * kOverscrollLimit;
        Vec2 over = dragRaw_ - held;
        // With a view 400 high the limit is 100, so the finger's overshoot counts up to 200. An
        // overshoot of 60 shows as 30, and one of 300 is cut to 200 and shows as 100.
        over.x = clampAxis(over.x, -limX / kOverscrollFollow, limX / kOverscrollFollow);
        over.y = clampAxis(over.y, -limY / kOverscrollFollow, limY / kOverscrollFollow);
        dragRaw_ = held + over;
        held += over * kOverscrollFollow;
    } else {
        // Without bounce the overshoot is dropped: reversing moves at once.
        dragRaw_ = held;
    }
    inner_->setPosition(held);
    return true;
}

void ScrollView::dragEnd(int touchId) {
    if (touchId != dragTouch_) return;
    dragTouch_ = -1;
    // A touch that stayed within the threshold has moved nothing, so there is nothing to settle.
    if (!dragging_) return;
    dragging_ = false;
    if (!inner_) return;
    Vec2 now = inner_->getPosition();
    Vec2 settled = clampOffset(now);
    if (now == settled) return;
    // Pulled past an end (bounce): spring back.
    startScroll(settled, kBounceBackSeconds, true);
}

// Handles touches on the list's own area. It bypasses the press logic of Widget, so these touches
// set no pressed state and fire no callback.
bool ScrollView::touchBegan(Touch* touch) {
    if (!acceptsDrag() || !hitTest(touch->getLocation())) return false;
    dragBegin(touch->getId(), touch->getLocation());
    return true;
}

void ScrollView::touchMoved(Touch* touch) {
    dragMove(touch->getId(), touch->getPreviousLocation(), touch->getLocation());
}

// A cancelled touch settles the list just as a normal end does.
void ScrollView::touchEnded(Touch* touch, bool) { dragEnd(touch->getId()); }

}  // namespace eng::ui
