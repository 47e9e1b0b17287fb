/*
 * Implements the scene-graph tree. A parent holds one reference to each child, keeps the children
 * sorted for drawing and passes enter, exit and cleanup down to them. Transforms are not cached:
 * each query walks up the parent pointers. Actions, timers and listeners live in separate managers
 * that know the node by its pointer, so they must be withdrawn there before it dies. Loops that
 * call into children work on a copied or swapped-out list, because such calls can change the tree.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace eng {
namespace {
// Shared by all nodes; insertChild increments it before use, so the first arrival is 1.
unsigned g_arrival = 0;

// A point no box contains: the answer for a conversion through a singular
// transform. Finite and within int range, so callers may convert it safely.
constexpr Vec2 kNowhere{-1.0e9f, -1.0e9f};

// Sine and cosine of a clockwise angle in degrees, exact at quarter turns.
void sinCos(float degrees, double& s, double& c) {
    if (degrees == 0) {
        s = 0;
        c = 1;
        return;
    }
    double q = std::fmod(double(degrees), 360.0);
    // fmod keeps the sign, so -90 becomes 270 and gives exactly s = -1, c = 0, where std::cos of
    // the rounded radian value would leave a small residue.
    if (q < 0) q += 360.0;
    if (q == 0) { s = 0; c = 1; return; }
    if (q == 90) { s = 1; c = 0; return; }
    if (q == 180) { s = 0; c = -1; return; }
    if (q == 270) { s = -1; c = 0; return; }
    double r = double(degrees) * 3.14159265358979323846 / 180.0;
    s = std::sin(r);
    c = std::cos(r);
}
}  // namespace

Node::Node() = default;

Node::~Node() {
    ActionManager::instance().removeAllActionsFromTarget(this);
    Scheduler::instance().unscheduleAll(this);
    EventDispatcher::instance().removeEventListenersForTarget(this);
    std::vector<Node*> kids;
    // The list is emptied first, so code run by a child's exit sees a parent without children.
    kids.swap(children_);
    for (Node* c : kids) {
        if (!c) continue;
        if (c->running_) c->onExit();
        // A child that someone else retains outlives this node, so its back pointer must not
        // dangle.
        c->parent_ = nullptr;
        c->release();
    }
}

Node* Node::create() { return createAutoreleased<Node>(); }

// ---- geometry ----------------------------------------------------------
void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::setContentSize(const Size& s) {
    // An unchanged size returns early, so onContentSizeChanged fires on real changes only.
    if (s == contentSize_) return;
    contentSize_ = s;
    onContentSizeChanged();
}
void Node::setScale(float s) { setScaleX(s); setScaleY(s); }
void Node::setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
void Node::setScaleX(float sx) { scaleX_ = sx; }
void Node::setScaleY(float sy) { scaleY_ = sy; }
void Node::setRotation(float degrees) { rotation_ = degrees; }

void Node::setOpacity(int o) { opacity_ = std::clamp(o, 0, 255); }

// ---- hierarchy ---------------------------------------------------------
void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZ_);
}
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Stored before the child is attached, so its onEnter can already read the tag.
    child->tag_ = tag;
    addChild(child, localZOrder);
}
void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, localZOrder);
}
void Node::addChild(Node* child, int localZOrder) {
    // A child that already has a parent is ignored, not moved; it must be removed from there
    // first.
    if (!child || child == this || child->parent_) return;
    // Refuse cycles: a node cannot become a child of its own descendant.
    for (Node* p = parent_; p; p = p->parent_)
        if (p == child) return;
    child->retain();
    child->parent_ = this;
    insertChild(child, localZOrder);
    // Under a running parent the child enters at once; otherwise it waits for the parent's
    // onEnter. By now it is linked and sorted, so its onEnter can use getParent and getScene.
    if (running_ && !child->running_) child->onEnter();
}

void Node::insertChild(Node* child, int z) {
    child->localZ_ = z;
    child->arrival_ = ++g_arrival;
    // Arrival grows, so the newcomer goes after every child with z <= its z.
    auto it = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int zz, const Node* n) { return zz < n->localZ_; });
    // With siblings at z 0, 0 and 5, a new child at z 0 goes in at index 2, just before the 5.
    children_.insert(it, child);
}

void Node::detachChild(std::size_t index, bool cleanup) {
    if (index >= children_.size()) return;
    Node* child = children_[index];
    // The child leaves the list first, but parent_ stays set through onExit and cleanup, so both
    // can still reach the parent. The release comes last because it may destroy the child.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> kids;
    // Taking the whole list first means a child added by some onExit lands in the fresh list and
    // survives this loop.
    kids.swap(children_);
    for (Node* c : kids) {
        if (c->running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->release();
    }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // This may drop the last reference and destroy the node, so nothing may touch its members
    // afterwards.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const { return children_; }

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    // Without a parent there is no sorted list to repair; addChild(child) picks up the stored
    // value later.
    if (!parent_) {
        localZ_ = z;
        return;
    }
    auto& sib = parent_->children_;
    auto it = std::find(sib.begin(), sib.end(), this);
    if (it != sib.end()) sib.erase(it);
    // Reinserting gives a new arrival number, so the node lands behind siblings that already have
    // this z. The parent's reference simply carries over, with no retain or release.
    parent_->insertChild(this, z);
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // A detached tree ends in some other node at the top, and the cast turns that into null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// ---- transforms --------------------------------------------------------
AffineTransform Node::getNodeToParentTransform() const {
    double s, c;
    sinCos(rotation_, s, c);
    AffineTransform t;
    // At rotation 90 and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so (1, 0) turns to (0,
    // -1): clockwise with y pointing up.
    t.a = float(c * scaleX_);
    t.b = float(-s * scaleX_);
    t.c = float(s * scaleY_);
    t.d = float(c * scaleY_);
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    float bx = position_.x, by = position_.y;
    if (ignoreAnchor_) {
        bx += ax;
        by += ay;
    }
    // The translation makes the anchor land on (bx, by). For size 100 by 50, anchor (0.5, 0.5),
    // position (200, 100) and scale 2, tx = 200 - 100 = 100 and ty = 100 - 50 = 50.
    t.tx = bx - (t.a * ax + t.c * ay);
    t.ty = by - (t.b * ax + t.d * ay);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so its transform applies after those of the nodes below it.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform(bool* ok) const {
    // Singular when any node of the chain has a singular local transform
    // (a zero scale): checked per node, so rounding in the product cannot
    // hide it.
    AffineTransform world = getNodeToParentTransform();
    bool good = world.isInvertible();
    for (const Node* p = parent_; p && good; p = p->parent_) {
        AffineTransform local = p->getNodeToParentTransform();
        good = local.isInvertible();
        world = local.concat(world);
    }
    // Individually invertible transforms can still multiply to a singular one through underflow,
    // so the product is tested too.
    good = good && world.isInvertible();
    if (ok) *ok = good;
    // The identity is only a placeholder for the singular case; a caller that needs to tell must
    // pass ok.
    return good ? world.inverse() : AffineTransform::IDENTITY;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    bool ok = false;
    AffineTransform t = getWorldToNodeTransform(&ok);
    if (!ok) return kNowhere;
    return t.apply(world);
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    bool ok = false;
    AffineTransform t = getWorldToNodeTransform(&ok);
    if (!ok) return kNowhere;
    Vec2 p = t.apply(world);
    // Subtracting the anchor offset makes the result relative to the anchor point, not the
    // bottom-left corner.
    return p - Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height));
}

// ---- actions -----------------------------------------------------------
Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    ActionManager::instance().addAction(action, this);
    return action;
}
void Node::stopAllActions() { ActionManager::instance().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) {
    if (action) ActionManager::instance().removeAction(action);
}
void Node::stopActionByTag(int tag) { ActionManager::instance().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return ActionManager::instance().getActionByTag(tag, this); }
std::size_t Node::getNumberOfRunningActions() const {
    return ActionManager::instance().getNumberOfRunningActionsInTarget(this);
}

// ---- scheduler ---------------------------------------------------------
void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    scheduleKeyed(ScheduleKey::named(key), std::move(fn), interval, repeat, delay, false);
}
void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    scheduleKeyed(ScheduleKey::named(key), std::move(fn), 0, 0, delay, true);
}
void Node::unscheduleAllCallbacks() { Scheduler::instance().unscheduleAll(this); }
void Node::scheduleUpdate() { Scheduler::instance().scheduleUpdate(this); }
void Node::unscheduleUpdate() { Scheduler::instance().unscheduleUpdate(this); }
// The member-function and closure forms both end here and differ in how their key is built.
void Node::scheduleKeyed(const ScheduleKey& key, std::function<void(float)> fn, float interval, unsigned repeat,
                         float delay, bool once) {
    Scheduler::instance().schedule(this, key, std::move(fn), interval, repeat, delay, once);
}
void Node::unscheduleKeyed(const ScheduleKey& key) { Scheduler::instance().unschedule(this, key); }
bool Node::isScheduledKeyed(const ScheduleKey& key) const { return Scheduler::instance().isScheduled(this, key); }

// ---- life cycle --------------------------------------------------------
void Node::onEnter() {
    running_ = true;
    std::vector<Node*> kids = children_;
    // A child's onEnter may add or remove siblings. The copy keeps the loop valid, the references
    // keep removed children alive, and the parent_ test below skips them.
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this && !c->running_) c->onEnter();
        c->release();
    }
}

void Node::onExit() {
    // Cleared before the children exit, so a child added meanwhile is not entered by addChild.
    running_ = false;
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this && c->running_) c->onExit();
        c->release();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    EventDispatcher::instance().removeEventListenersForTarget(this);
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        // Runs for running and stopped children alike, and leaves the parent links and running_ as
        // they are.
        c->cleanup();
        c->release();
    }
}

// Sets only this node's flag; isPaused also reports true while the node is not running, so resume
// alone cannot wake a detached node.
void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

void Node::visitInDrawOrder(const std::function<void(Node*)>& fn) {
    if (!fn) return;
    retain();
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    std::size_t i = 0;
    // The children are sorted, so the negative z values come first, and i carries on after
    // fn(this). With z -1, 0 and 2 the order is -1, this node, 0, 2.
    for (; i < kids.size() && kids[i]->localZ_ < 0; ++i) kids[i]->visitInDrawOrder(fn);
    fn(this);
    for (; i < kids.size(); ++i) kids[i]->visitInDrawOrder(fn);
    for (Node* c : kids) c->release();
    release();
}

}  // namespace eng
