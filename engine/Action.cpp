// Actions and the action manager.
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

namespace eng {

namespace {

// An interval is complete once its elapsed time is within this of its duration.
constexpr double kTimeEpsilon = 1e-6;

// Negative, NaN and infinite times count as no time.
float sanitizeTime(float dt) { return (std::isfinite(dt) && dt > 0) ? dt : 0.0f; }

// At t = 1 rounding may leave a + (b - a) slightly off b, so callers that need an exact end test
// for t == 1 themselves. A t outside 0..1 extrapolates: lerp(2, 4, 1.5) is 5.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Cubic Bezier coordinate for control values a..d.
float bezierAt(float a, float b, float c, float d, float t) {
    // The four weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125. There is no
    // clamp, so an eased t beyond 0..1 continues the curve past its ends.
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

// Keeps an action (and so everything it holds) alive across a call that may
// drop the last outside reference to it.
class Hold {
public:
    explicit Hold(Ref* r) : r_(r) { if (r_) r_->retain(); }
    ~Hold() { if (r_) r_->release(); }
    // A copy would release the same reference a second time without having retained it, so copying
    // is ruled out.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Ref* r_;
};

}  // namespace

// ---- base kinds ---------------------------------------------------------

bool ActionInterval::initDuration(float d) {
    // A negative, NaN or infinite duration becomes 0 rather than a failure; such an action
    // completes in its first step and hands the whole dt back.
    duration_ = (std::isfinite(d) && d > 0) ? d : 0.0f;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

// Adds dt to the elapsed time and maps it to update(t). With a duration of 1.0 and 0.9 elapsed, a
// dt of 0.25 finishes the action and returns the unused 0.15. A step after the end, or after an
// abort, uses nothing and returns all of dt.
float ActionInterval::step(float dt) {
    dt = sanitizeTime(dt);
    if (done_ || aborted_) return dt;
    elapsed_ += dt;
    const double duration = duration_;
    if (duration <= 0 || elapsed_ >= duration - kTimeEpsilon) {
        const double over = elapsed_ - duration;
        // Done only after the last update: a composite stopped from inside
        // it still sees this child running and stops it. A restart from
        // inside it begins a new run, which is not done.
        const unsigned run = generation_;
        update(1.0f);
        if (run == generation_) done_ = true;
        // When the action ends early through the tolerance, `over` is negative; returning it would
        // hand negative time to the next action.
        return over > 0 ? static_cast<float>(over) : 0.0f;
    }
    // For long durations this ratio can round up to 1.0f just before the end (duration 100,
    // elapsed 99.999998), so update(1) may be called in a step that does not yet set done_.
    float t = static_cast<float>(elapsed_ / duration);
    if (t > 1.0f) t = 1.0f;
    update(t);
    return 0.0f;
}

// Executes even when dt is 0 and returns dt untouched, so in a sequence the next child runs in the
// same step with the same time.
float ActionInstant::step(float dt) {
    dt = sanitizeTime(dt);
    if (done_ || aborted_) return dt;
    const unsigned run = generation_;
    execute();
    // If execute() restarted this action, done_ now belongs to the new run and must stay false.
    if (run == generation_) done_ = true;
    return dt;
}

// ---- instant actions ------------------------------------------------------

Place* Place::create(const Vec2& p) { return createAutoreleased<Place>(p); }
void Place::execute() {
    if (target_) target_->setPosition(pos_);
}

Show* Show::create() { return createAutoreleased<Show>(); }
void Show::execute() {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }
void Hide::execute() {
    if (target_) target_->setVisible(false);
}

FlipX* FlipX::create(bool x) { return createAutoreleased<FlipX>(x); }
void FlipX::execute() {
    // A target that is null or not a Sprite is left alone, yet the action still completes, so a
    // sequence around it carries on.
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlippedX(flip_);
}

FlipY* FlipY::create(bool y) { return createAutoreleased<FlipY>(y); }
void FlipY::execute() {
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlippedY(flip_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }
void RemoveSelf::execute() {
    // This may detach the target from its last owner. While the manager steps the action it holds
    // the target, so the node outlives this call.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

CallFunc* CallFunc::create(std::function<void()> fn) { return createAutoreleased<CallFunc>(std::move(fn)); }
void CallFunc::execute() {
    // The closure may drop the last reference to this action (for example by
    // stopping it while nothing else holds it): keep it alive for the call.
    Hold hold(this);
    // Calling an empty std::function would throw, so an empty closure counts as doing nothing.
    if (fn_) fn_();
}

// ---- interval actions -----------------------------------------------------

DelayTime* DelayTime::create(float d) { return createAutoreleased<DelayTime>(d); }

// Moves --------------------------------------------------------------------

MoveBy* MoveBy::create(float d, const Vec2& delta) { return createAutoreleased<MoveBy>(d, delta); }

void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // previous_ begins at the start position, so the first update sees only what was moved from
    // outside since this call.
    start_ = previous_ = t ? t->getPosition() : Vec2::ZERO;
    offset_ = Vec2::ZERO;
    end_ = start_ + delta_;
}

// update(1) is the end and lands exactly on it; an eased time may run past
// 0 or 1 (overshoot) and is extrapolated.
void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since the last write goes into offset_. Starting at (0,0) with delta
    // (100,0), update(0.5) writes (50,0); if other code then puts the node at (50,20), offset_
    // becomes (0,20) and update(1) writes (100,20). Two moves on one node add up this way, each
    // seeing the other's change as an offset.
    offset_ += target_->getPosition() - previous_;
    const Vec2 base = t == 1.0f ? end_ : start_ + delta_ * t;
    const Vec2 pos = base + offset_;
    target_->setPosition(pos);
    // Must be the position with the offset included, otherwise the next update would count the
    // same offset again.
    previous_ = pos;
}

MoveTo* MoveTo::create(float d, const Vec2& to) { return createAutoreleased<MoveTo>(d, to); }

void MoveTo::startWithTarget(Node* t) {
    // The base call also fills end_ from the delta_ of an earlier run; both are replaced below,
    // once start_ is known. A repeat that starts already at to_ therefore gets a zero delta and
    // stays there.
    MoveBy::startWithTarget(t);
    delta_ = to_ - start_;
    end_ = to_;
}

// Jumps ----------------------------------------------------------------------

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(d, delta, height, jumps);
}

bool JumpBy::init(float d, const Vec2& delta, float height, int jumps) {
    delta_ = delta;
    height_ = std::isfinite(height) ? height : 0.0f;
    // Zero jumps keeps the phase in update() at 0, which gives a straight move without lift.
    jumps_ = jumps > 0 ? jumps : 0;
    return initDuration(d);
}

void JumpBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t ? t->getPosition() : Vec2::ZERO;
    offset_ = Vec2::ZERO;
    end_ = start_ + delta_;
}

void JumpBy::update(float t) {
    if (!target_) return;
    offset_ += target_->getPosition() - previous_;
    Vec2 base;
    if (t == 1.0f) {
        base = end_;
    } else {
        // The phase runs from 0 to 1 within each jump, and 4 * phase * (1 - phase) is a parabola
        // peaking at 1. With 2 jumps, t = 0.25 gives phase 0.5 and the full height, t = 0.5 gives
        // phase 0 and no lift. fmod keeps the sign, so a negative eased time makes the lift
        // negative for a positive height.
        const float phase = std::fmod(t * static_cast<float>(jumps_), 1.0f);
        const float lift = height_ * 4.0f * phase * (1.0f - phase);
        base = start_ + Vec2(delta_.x * t, delta_.y * t + lift);
    }
    const Vec2 pos = base + offset_;
    target_->setPosition(pos);
    previous_ = pos;
}

JumpTo* JumpTo::create(float d, const Vec2& to, float height, int jumps) {
    return createAutoreleased<JumpTo>(d, to, height, jumps);
}

bool JumpTo::init(float d, const Vec2& to, float height, int jumps) {
    to_ = to;
    // The delta depends on where the target stands, so it stays zero until startWithTarget
    // computes it.
    return JumpBy::init(d, Vec2::ZERO, height, jumps);
}

void JumpTo::startWithTarget(Node* t) {
    JumpBy::startWithTarget(t);
    delta_ = to_ - start_;
    end_ = to_;
}

// Bezier moves -------------------------------------------------------------

BezierBy* BezierBy::create(float d, const BezierConfig& c) { return createAutoreleased<BezierBy>(d, c); }

void BezierBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t ? t->getPosition() : Vec2::ZERO;
    offset_ = Vec2::ZERO;
    // config_ has to hold offsets from the start by now; BezierTo converts its absolute points
    // before calling this method.
    end_ = start_ + config_.endPosition;
}

void BezierBy::update(float t) {
    if (!target_) return;
    offset_ += target_->getPosition() - previous_;
    Vec2 base;
    if (t == 1.0f) {
        base = end_;
    } else {
        const BezierConfig& c = config_;
        // The first control value is 0 because the curve is computed relative to start_.
        base = start_ + Vec2(bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t),
                             bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t));
    }
    const Vec2 pos = base + offset_;
    target_->setPosition(pos);
    previous_ = pos;
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) { return createAutoreleased<BezierTo>(d, c); }

void BezierTo::startWithTarget(Node* t) {
    // The control points are absolute: make them relative to the start.
    const Vec2 from = t ? t->getPosition() : Vec2::ZERO;
    config_.endPosition = to_.endPosition - from;
    config_.controlPoint_1 = to_.controlPoint_1 - from;
    config_.controlPoint_2 = to_.controlPoint_2 - from;
    BezierBy::startWithTarget(t);
    // Restores the given end point itself, since subtracting the start and adding it again can
    // lose precision.
    end_ = to_.endPosition;
}

// Scale --------------------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float s) { return createAutoreleased<ScaleTo>(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) { return createAutoreleased<ScaleTo>(d, sx, sy); }

// Without a target the start scales keep their old values, which has no effect because update()
// then returns at once.
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (t) {
        startX_ = t->getScaleX();
        startY_ = t->getScaleY();
    }
}

// Writes absolute scales from the values captured at the start. Unlike the moves it keeps no
// offset, so a scale set from outside is overwritten by the next update.
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
    } else {
        target_->setScaleX(lerp(startX_, endX_, t));
        target_->setScaleY(lerp(startY_, endY_, t));
    }
}

ScaleBy* ScaleBy::create(float d, float s) { return createAutoreleased<ScaleBy>(d, s, s); }
ScaleBy* ScaleBy::create(float d, float sx, float sy) { return createAutoreleased<ScaleBy>(d, sx, sy); }

void ScaleBy::startWithTarget(Node* t) {
    // The base reads the start scale first, as the end is derived from it: start 2 with factor 1.5
    // ends at 3. Under a Repeat the next run starts from 3 and ends at 4.5, so the factors
    // compound.
    ScaleTo::startWithTarget(t);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// Rotation -----------------------------------------------------------------

RotateTo* RotateTo::create(float d, float degrees) { return createAutoreleased<RotateTo>(d, degrees); }

void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = t ? t->getRotation() : 0.0f;
    // Reduce the start to one turn (sign kept): the same orientation.
    start_ = std::fmod(start_, 360.0f);
    // fmod of an infinite angle is NaN, so checking after the reduction catches both infinite and
    // NaN rotations.
    if (!std::isfinite(start_)) start_ = 0;
    const float dst = std::isfinite(dst_) ? dst_ : 0.0f;
    // The shorter way round: the difference reduced to -180..180.
    diff_ = static_cast<float>(std::remainder(static_cast<double>(dst) - start_, 360.0));
    // The end is the destination itself, shifted by whole turns when the
    // short way needs it, so a plain rotation ends exactly on `degrees`.
    const double turns = std::round((static_cast<double>(dst) - start_ - diff_) / 360.0);
    // From 350 to 10 the raw difference is -340, diff_ becomes 20 and turns is -1, so end_ is 370
    // and the node turns 20 degrees forward. The final rotation can thus lie outside 0..360.
    end_ = static_cast<float>(dst - turns * 360.0);
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(t == 1.0f ? end_ : start_ + diff_ * t);
}

RotateBy* RotateBy::create(float d, float degrees) { return createAutoreleased<RotateBy>(d, degrees); }

void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = t ? t->getRotation() : 0.0f;
}

void RotateBy::update(float t) {
    if (!target_) return;
    // by_ is not reduced, so 720 makes two full turns. The rotation is written from start_, so
    // changes from outside are overwritten.
    target_->setRotation(t == 1.0f ? start_ + by_ : start_ + by_ * t);
}

// Fades --------------------------------------------------------------------

FadeTo* FadeTo::create(float d, int opacity) { return createAutoreleased<FadeTo>(d, opacity); }
FadeIn* FadeIn::create(float d) { return createAutoreleased<FadeIn>(d, 255); }
FadeOut* FadeOut::create(float d) { return createAutoreleased<FadeOut>(d, 0); }

void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t ? t->getOpacity() : 255;
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setOpacity(to_);
        return;
    }
    const float v = static_cast<float>(from_) + static_cast<float>(to_ - from_) * t;
    // The cast drops the fraction: from 255 to 0 at t = 0.5 gives 127.5, set as 127. An eased t
    // beyond 0..1 can push the value outside from_..to_, and it is passed on without a clamp here.
    target_->setOpacity(static_cast<int>(v));
}

// Frame animation ----------------------------------------------------------

Animation* Animation::create(const std::vector<std::string>& frames, float delayPerUnit, unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<std::string>& frames, float delayPerUnit, unsigned loops) {
    frames_ = frames;
    delay_ = (std::isfinite(delayPerUnit) && delayPerUnit > 0) ? delayPerUnit : 0.0f;
    // Zero loops is accepted: the total duration is then 0 and Animate shows no frame.
    loops_ = loops;
    return true;
}

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }

bool Animate::init(Animation* animation) {
    // Fails before anything is retained, so animation_ stays null and the destructor has nothing
    // to release.
    if (!animation) return false;
    animation->retain();
    animation_ = animation;
    // The duration is read once, here; update() relies on it matching the delay, frame count and
    // loops of the animation.
    return initDuration(animation->getDuration());
}

Animate::~Animate() {
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // -1 is no valid index, so the first update of each run sets its texture even if the previous
    // run ended on the same frame.
    shown_ = -1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_) return;
    const auto& frames = animation_->getFrames();
    // Computed in double so that frame count times loops is not squeezed into a 32-bit integer.
    const double total = static_cast<double>(frames.size()) * animation_->getLoops();
    // Returning for an empty list or zero loops also ensures that count is at least 1, which the
    // clamp and the modulo below need.
    if (frames.empty() || total < 1) return;
    const long long count = static_cast<long long>(total);
    long long index;
    const double delay = animation_->getDelayPerUnit();
    if (t >= 1.0f) {
        index = count - 1;
    } else if (delay <= 0) {
        // Keeps the division below away from a zero delay.
        index = 0;
    } else {
        // Frame i shows once the time reaches i frame delays (same tolerance
        // as the completion of an interval).
        const double at = static_cast<double>(t) * duration_;
        // With 3 frames, delay 0.1 and 2 loops the duration is 0.6; t = 0.5 gives a time of 0.3
        // and index 3, which is frame 0 of the second loop. Without the tolerance, rounding just
        // below 0.3 would show frame 2 for one more step.
        index = static_cast<long long>(std::floor((at + kTimeEpsilon) / delay));
    }
    // A negative eased time would give a negative index; it shows the first frame instead.
    index = std::clamp<long long>(index, 0, count - 1);
    // Compares the running index across loops, so the texture is set only when the index changes.
    // A one-frame animation still sets it again in each loop.
    if (index == shown_) return;
    shown_ = index;
    sprite->setTexture(frames[static_cast<std::size_t>(index % static_cast<long long>(frames.size()))]);
}

// Progress -----------------------------------------------------------------

ProgressFromTo* ProgressFromTo::create(float d, float from, float to) {
    return createAutoreleased<ProgressFromTo>(d, from, to);
}

void ProgressFromTo::update(float t) {
    auto* timer = dynamic_cast<ProgressTimer*>(target_);
    // On any other kind of target nothing is shown, but the time still runs and the action ends
    // normally.
    if (!timer) return;
    timer->setPercentage(t == 1.0f ? to_ : lerp(from_, to_, t));
}

ProgressTo* ProgressTo::create(float d, float to) { return createAutoreleased<ProgressTo>(d, 0.0f, to); }

void ProgressTo::startWithTarget(Node* t) {
    ProgressFromTo::startWithTarget(t);
    auto* timer = dynamic_cast<ProgressTimer*>(t);
    // Replaces the 0 given at creation, so each start, including a repeat, begins from the
    // percentage shown at that moment.
    from_ = timer ? timer->getPercentage() : 0.0f;
}

// ---- composition ----------------------------------------------------------

Sequence* Sequence::createWithVector(const std::vector<Action*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<Action*>& actions) {
    for (Action* a : actions) {
        if (!a) continue;  // a failed create: left out
        // Each list position takes its own reference and the destructor releases one per position,
        // so an action listed twice stays balanced.
        a->retain();
        actions_.push_back(a);
    }
    return true;
}

Sequence::~Sequence() {
    for (Action* a : actions_) a->release();
}

// Starts no child yet. Each child starts in step() when its turn comes, so a to-action reads the
// value its predecessor left behind.
void Sequence::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    index_ = 0;
    currentStarted_ = false;
}

// Runs children until one is still unfinished or all are done. With a 0.5 s move, a CallFunc and a
// 1 s delay, a dt of 0.6 ends the move with 0.1 left, runs the closure, and gives the 0.1 to the
// delay. An empty sequence is done at once and returns all of dt.
float Sequence::step(float dt) {
    dt = sanitizeTime(dt);
    if (done_ || aborted_) return dt;
    const unsigned run = generation_;
    float left = dt;
    while (index_ < actions_.size()) {
        Action* a = actions_[index_];
        if (!currentStarted_) {
            // Set before the call, so the child already counts as running if its start leads back
            // into stop().
            currentStarted_ = true;
            a->startWithTarget(target_);
        }
        left = a->step(left);
        // Stopped or restarted from inside the step: this run is over.
        if (aborted_ || run != generation_) return 0.0f;
        if (!a->isDone()) return 0.0f;
        a->stop();
        // The child's stop() can run code that removes or restarts this sequence, hence the second
        // check. After a restart index_ is 0 again, and advancing it would skip the first child.
        if (aborted_ || run != generation_) return 0.0f;
        ++index_;
        currentStarted_ = false;
    }
    done_ = true;
    return left;
}

void Sequence::stop() {
    // Stops the child that was running when the sequence was removed.
    if (currentStarted_ && index_ < actions_.size() && !actions_[index_]->isDone()) {
        // Cleared before the child is stopped, so a nested call to stop() does not stop it twice.
        currentStarted_ = false;
        actions_[index_]->stop();
    }
}

void Sequence::abort() {
    Action::abort();
    // Marks children that have not started as well; the flag is cleared when a child is started
    // again.
    for (Action* a : actions_) a->abort();
}

float Sequence::getDuration() const {
    float d = 0;
    // A RepeatForever child reports 0, so the sum then covers only the finite children.
    for (const Action* a : actions_) d += a->getDuration();
    return d;
}

Spawn* Spawn::createWithVector(const std::vector<Action*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<Action*>& actions) {
    for (Action* a : actions) {
        if (!a) continue;
        a->retain();
        actions_.push_back(a);
    }
    // All marked finished until the first start, so a stop() before that touches no child.
    finished_.assign(actions_.size(), 1);
    return true;
}

Spawn::~Spawn() {
    for (Action* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    const unsigned run = generation_;
    finished_.assign(actions_.size(), 0);
    for (Action* a : actions_) {
        a->startWithTarget(t);
        // A child's start restarted this spawn; the newer run has already started the children,
        // and going on would start them a second time.
        if (run != generation_) return;
    }
}

float Spawn::step(float dt) {
    dt = sanitizeTime(dt);
    if (done_ || aborted_) return dt;
    const unsigned run = generation_;
    float left = dt;
    bool all = true;
    for (std::size_t i = 0; i < actions_.size() && i < finished_.size(); ++i) {
        if (finished_[i]) continue;
        Action* a = actions_[i];
        const float l = a->step(dt);
        if (aborted_ || run != generation_) return 0.0f;
        if (a->isDone()) {
            // Recorded before the child's stop(), so that a Spawn::stop() called from there skips
            // it.
            finished_[i] = 1;
            left = std::min(left, l);
            a->stop();
            if (aborted_ || run != generation_) return 0.0f;
        } else {
            all = false;
        }
    }
    if (!all) return 0.0f;
    done_ = true;
    return left;
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size() && i < finished_.size(); ++i) {
        if (finished_[i]) continue;
        finished_[i] = 1;
        actions_[i]->stop();
    }
}

void Spawn::abort() {
    Action::abort();
    for (Action* a : actions_) a->abort();
}

float Spawn::getDuration() const {
    float d = 0;
    for (const Action* a : actions_) d = std::max(d, a->getDuration());
    return d;
}

Repeat* Repeat::create(Action* inner, unsigned times) { return createAutoreleased<Repeat>(inner, times); }

bool Repeat::init(Action* inner, unsigned times) {
    if (!inner) return false;
    inner->retain();
    inner_ = inner;
    times_ = times;
    return true;
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::create(Action* inner) {
    RepeatForever* r = createAutoreleased<RepeatForever>(inner, 1u);
    // The base init knows only a count; the flag makes step() ignore it. r is null when there is
    // no inner action.
    if (r) r->forever_ = true;
    return r;
}

void Repeat::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    completed_ = 0;
    innerStarted_ = false;
    // The inner action starts right here, not in the first step. With zero repetitions it never
    // starts, and step() completes at once.
    if (forever_ || times_ > 0) {
        innerStarted_ = true;
        inner_->startWithTarget(t);
    }
}

float Repeat::step(float dt) {
    dt = sanitizeTime(dt);
    if (done_ || aborted_) return dt;
    if (!innerStarted_) {  // zero repetitions
        done_ = true;
        return dt;
    }
    const unsigned run = generation_;
    float left = dt;
    // Each pass finishes one repetition and feeds its unused time to the next. With an inner
    // duration of 0.3, 3 times and a dt of 0.7, the first leaves 0.4, the second 0.1, and the
    // third is 0.1 into its run when the step returns.
    for (;;) {
        // Kept to see whether the inner action used any time. An endless repeat of, say, a
        // CallFunc gets all its time back, and without the check at the bottom this loop would
        // never end.
        const float given = left;
        left = inner_->step(left);
        if (aborted_ || run != generation_) return 0.0f;
        if (!inner_->isDone()) return 0.0f;
        // Cleared before the inner stop(), so that Repeat::stop() called from inside it does not
        // stop the inner action again.
        innerStarted_ = false;
        inner_->stop();
        if (aborted_ || run != generation_) return 0.0f;
        // Stays at the largest unsigned value instead of wrapping to 0, which an endless repeat
        // could otherwise reach.
        if (completed_ < 0xffffffffu) ++completed_;
        if (!forever_ && completed_ >= times_) {
            done_ = true;
            return left;
        }
        innerStarted_ = true;
        inner_->startWithTarget(target_);
        if (aborted_ || run != generation_) return 0.0f;
        // Endless repetition of something that takes no time (or less than
        // the completion tolerance, so it ends in any step): once per step.
        if (forever_ && (!(left < given) || inner_->getDuration() <= kTimeEpsilon)) return 0.0f;
    }
}

void Repeat::stop() {
    if (innerStarted_ && !inner_->isDone()) {
        innerStarted_ = false;
        inner_->stop();
    }
}

void Repeat::abort() {
    Action::abort();
    if (inner_) inner_->abort();
}

float Repeat::getDuration() const { return inner_ ? inner_->getDuration() * static_cast<float>(times_) : 0.0f; }

// ---- easing ---------------------------------------------------------------

bool ActionEase::init(ActionInterval* inner) {
    if (!inner) return false;
    inner->retain();
    inner_ = inner;
    return initDuration(inner->getDuration());
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The inner action must be started too, because it captures its own target and start values
    // there.
    inner_->startWithTarget(t);
}

void ActionEase::stop() { inner_->stop(); }

void ActionEase::abort() {
    ActionInterval::abort();
    inner_->abort();
}

void ActionEase::update(float t) {
    // The ends are exact whatever the curve computes there.
    float e;
    if (t >= 1.0f) {
        e = 1.0f;
    } else if (t <= 0.0f) {
        e = 0.0f;
    } else {
        e = ease(t);
        // A curve that yields NaN or infinity falls back to linear time for this update, so it
        // never reaches the target's properties.
        if (!std::isfinite(e)) e = t;
    }
    inner_->update(e);
}

namespace {
// With this value the curve in EaseBackIn dips to about -0.1 near t = 0.42, a tenth of the
// distance behind the start.
constexpr float kBackOvershoot = 1.70158f;
// A rate that is zero, negative or not finite becomes 1, which is linear. This also keeps EaseOut
// from dividing by zero.
float rateOrLinear(float r) { return (std::isfinite(r) && r > 0) ? r : 1.0f; }
}  // namespace

EaseBackIn* EaseBackIn::create(ActionInterval* inner) { return createAutoreleased<EaseBackIn>(inner); }
float EaseBackIn::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = kBackOvershoot;
    // Negative early on: t = 0.5 gives about -0.088, so a 100-unit move stands some 8.8 units
    // behind its start. Inner actions must accept such times.
    return t * t * ((s + 1) * t - s);
}

EaseBackOut* EaseBackOut::create(ActionInterval* inner) { return createAutoreleased<EaseBackOut>(inner); }
float EaseBackOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = kBackOvershoot;
    t -= 1;
    // The EaseBackIn curve mirrored, 1 - in(1 - t): t = 0.5 gives about 1.088, past the end,
    // before it returns to 1.
    return t * t * ((s + 1) * t + s) + 1;
}

EaseBackInOut* EaseBackInOut::create(ActionInterval* inner) { return createAutoreleased<EaseBackInOut>(inner); }
float EaseBackInOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Each half of the curve is halved below, which would also halve the overshoot; the larger
    // factor brings it back to about 0.1 on either side.
    const float s = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    // The second half works on -1..0. At the original t = 0.5 this is -1 and the result 0.5, where
    // the first half also arrives, so the halves join without a jump.
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) { return createAutoreleased<EaseIn>(inner, rate); }
float EaseIn::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Rate 2 turns t = 0.5 into 0.25, a slow start; a rate below 1 gives a fast one.
    return std::pow(t, rateOrLinear(rate_));
}

EaseOut* EaseOut::create(ActionInterval* inner, float rate) { return createAutoreleased<EaseOut>(inner, rate); }
float EaseOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The inverse of EaseIn at the same rate, not its mirror image: rate 2 turns 0.5 into about
    // 0.707.
    return std::pow(t, 1.0f / rateOrLinear(rate_));
}

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) { return createAutoreleased<EaseInOut>(inner, rate); }
float EaseInOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float r = rateOrLinear(rate_);
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, r);
    // Mirrors the first half about the middle: with rate 2, t = 0.25 gives 0.125 and t = 0.75
    // gives 0.875.
    return 1.0f - 0.5f * std::pow(2.0f - t, r);
}

// ---- the action manager ---------------------------------------------------
//
// Entries are never erased while the manager steps them: removal marks an
// entry dead (aborting and stopping its action at once) and the dead entries
// are dropped when the update has finished, so a callback may stop, remove or
// start actions of any node, delete nodes, or clear everything. Outside the
// update, dead entries are dropped at once. Each entry holds one reference to
// its action; targets are not held (a node removes its actions when it dies)
// except for the duration of their action's step.

ActionManager& ActionManager::instance() {
    // Never destroyed: nodes freed during static destruction at exit still
    // find a manager to leave.
    static ActionManager* manager = new ActionManager();
    return *manager;
}

void ActionManager::killMarked(std::vector<Action*>& killed) {
    // Abort and stop after all entries are marked, holding each action, so
    // nothing the actions do meanwhile can free them or see them alive.
    for (Action* a : killed) a->retain();
    for (Action* a : killed) {
        a->abort();
        a->stop();
    }
    // The extra references matter because a nested call may compact the list while this loop runs,
    // dropping the entries' own references.
    for (Action* a : killed) a->release();
    if (!updating_) compact();
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    action->retain();  // the new entry's reference, taken first
    // An action runs on one target at a time: running it again restarts it.
    if (action->managed_) {
        std::vector<Action*> killed;
        for (Entry& e : entries_) {
            if (e.alive && e.action == action) {
                e.alive = false;
                ++dead_;
                killed.push_back(e.action);
            }
        }
        // Must happen before the old run is killed and the new one started: startWithTarget then
        // clears the abort flag. In the other order the new run would be aborted.
        action->managed_ = false;
        if (!killed.empty()) killMarked(killed);
    }
    action->startWithTarget(target);
    // Records the current frame. update() raises frame_ before stepping, so an entry added between
    // ticks is stepped in the next tick, while one added during an update carries the same number
    // and is passed over.
    entries_.push_back(Entry{action, target, frame_, true});
    action->managed_ = true;
    if (!updating_) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Matches are collected first and killed after the loop, because stopping an action can call
    // back into the manager and change entries_ while it is being walked.
    std::vector<Action*> killed;
    for (Entry& e : entries_) {
        if (e.alive && e.action == action) {
            e.alive = false;
            e.action->managed_ = false;
            ++dead_;
            killed.push_back(e.action);
        }
    }
    if (!killed.empty()) killMarked(killed);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    std::vector<Action*> killed;
    for (Entry& e : entries_) {
        if (e.alive && e.target == target) {
            e.alive = false;
            e.action->managed_ = false;
            ++dead_;
            killed.push_back(e.action);
        }
    }
    if (!killed.empty()) killMarked(killed);
}

// Removes only the first match in starting order. Actions that were never tagged have tag -1, so
// -1 matches them.
void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target) return;
    for (Entry& e : entries_) {
        if (e.alive && e.target == target && e.action->getTag() == tag) {
            e.alive = false;
            e.action->managed_ = false;
            ++dead_;
            std::vector<Action*> killed{e.action};
            killMarked(killed);
            // Has to leave here: killMarked may have rebuilt entries_, so neither the loop nor `e`
            // can be used any more.
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!target) return nullptr;
    for (const Entry& e : entries_) {
        // The caller gets a plain pointer without a reference of its own, so it must retain the
        // action to keep it beyond its removal.
        if (e.alive && e.target == target && e.action->getTag() == tag) return e.action;
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    if (!target) return 0;
    std::size_t n = 0;
    for (const Entry& e : entries_) {
        if (e.alive && e.target == target) ++n;
    }
    return n;
}

// Dead entries may still be in the list during an update and are not counted; the min keeps the
// unsigned subtraction from wrapping.
std::size_t ActionManager::size() const { return entries_.size() - std::min(dead_, entries_.size()); }

void ActionManager::update(float dt) {
    if (updating_) return;  // a nested tick from inside an action: ignored
    updating_ = true;
    ++frame_;
    // Entries appended during this update lie past `count`: their first step
    // is in the next update.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        const Entry e = entries_[i];  // a copy: the vector may grow meanwhile
        if (!e.alive || e.startFrame == frame_ || !e.target) continue;
        // A paused target's action is not stepped, so its elapsed time stands still and it later
        // continues from the same point.
        if (e.target->isPaused()) continue;
        Hold holdAction(e.action);
        Hold holdTarget(e.target);
        e.action->step(dt);
        // The step may have removed or restarted this action. A restart leaves this entry dead and
        // appends a new one, so only an entry that is still alive here is completed.
        if (i < entries_.size() && entries_[i].alive && entries_[i].action == e.action && e.action->isDone()) {
            entries_[i].alive = false;
            e.action->managed_ = false;
            ++dead_;
            e.action->stop();
        }
    }
    // Has to come before compact(), which does nothing while an update is running.
    updating_ = false;
    compact();
}

void ActionManager::clear() {
    std::vector<Action*> killed;
    for (Entry& e : entries_) {
        if (e.alive) {
            e.alive = false;
            e.action->managed_ = false;
            ++dead_;
            killed.push_back(e.action);
        }
    }
    if (!killed.empty()) {
        killMarked(killed);
    } else if (!updating_) {
        compact();
    }
}

void ActionManager::compact() {
    if (dead_ == 0 || updating_) return;
    std::vector<Action*> released;
    std::vector<Entry> kept;
    kept.reserve(entries_.size());
    for (const Entry& e : entries_) {
        if (e.alive) {
            // Copied in the old order, so the remaining actions keep being stepped in the order
            // they were started.
            kept.push_back(e);
        } else {
            released.push_back(e.action);
        }
    }
    // The list and the dead count are both settled before the first release, since a nested call
    // may compact again.
    entries_.swap(kept);
    dead_ = 0;
    // Releasing may free actions whose destruction frees nodes, which call
    // back into the manager: the entry list is consistent by now.
    for (Action* a : released) a->release();
}

}  // namespace eng
