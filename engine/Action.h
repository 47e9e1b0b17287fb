#pragma once
// Actions: timed changes of a node, run by the action manager.
//
// Every action is stepped with the frame's dt and returns the part of dt it
// did not use when it finishes inside the step, so a sequence hands leftover
// time to its next step and summed durations stay exact within one tick.
// An interval action completes in the first step where elapsed >= duration -
// 1e-6. To-actions read their start value when they start. Moves, jumps and
// Bezier moves are stackable: each step applies the change of its
// interpolated position since its previous step, so by-actions on one node
// add up and a position set from outside while a move runs is kept as an
// offset. Eased actions end exactly on their end value.
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    // Called when the action starts on `target` (also on every restart by a
    // repeat).
    virtual void startWithTarget(Node* target) { target_ = target; done_ = false; aborted_ = false; ++generation_; }
    // Called once when the action ends or is removed.
    virtual void stop() {}
    // Advances the action by dt; returns the unused part of dt once done.
    virtual float step(float dt) = 0;
    bool isDone() const { return done_; }
    // Marks the action (and its inner actions) as removed: a running
    // sequence stops at the step that removed it.
    virtual void abort() { aborted_ = true; }
    bool isAborted() const { return aborted_; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    virtual float getDuration() const { return 0; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    bool done_ = false;
    bool aborted_ = false;
    int tag_ = -1;
    // Counts starts: a composite that sees it change during its own step was
    // restarted from inside that step and stops stepping the old run.
    unsigned generation_ = 0;

private:
    friend class ActionManager;
    bool managed_ = false;  // has a live entry in the action manager
};

using FiniteTimeAction = Action;

// An action with a duration; subclasses implement update(t), t in 0..1.
class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    virtual void update(float t) = 0;
    float getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }

protected:
    bool initDuration(float d);
    float duration_ = 0;
    double elapsed_ = 0;
};

// An action that happens at once: consumes no time.
class ActionInstant : public Action {
public:
    float step(float dt) override;
    virtual void execute() = 0;
};

// ---- instant actions --------------------------------------------------
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& p);
    bool init(const Vec2& p) { pos_ = p; return true; }
    void execute() override;
private:
    Vec2 pos_;
};
class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void execute() override;
};
class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void execute() override;
};
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);
    bool init(bool x) { flip_ = x; return true; }
    void execute() override;
private:
    bool flip_ = false;
};
class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);
    bool init(bool y) { flip_ = y; return true; }
    void execute() override;
private:
    bool flip_ = false;
};
// Removes the target from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup) { cleanup_ = cleanup; return true; }
    void execute() override;
private:
    bool cleanup_ = true;
};
// Calls a closure.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn) { fn_ = std::move(fn); return true; }
    void execute() override;
private:
    std::function<void()> fn_;
};

// ---- interval actions -------------------------------------------------
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    bool init(float d) { return initDuration(d); }
    void update(float) override {}
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    bool init(float d, const Vec2& delta) { delta_ = delta; return initDuration(d); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
protected:
    // offset_: what was moved from outside since the start; end_: the end
    // point without offset (exact for to-actions).
    Vec2 delta_, start_, previous_, offset_, end_;
};
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float d, const Vec2& to);
    bool init(float d, const Vec2& to) { to_ = to; return initDuration(d); }
    void startWithTarget(Node* t) override;
private:
    Vec2 to_;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    bool init(float d, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* t) override;
    void update(float t) override;
protected:
    Vec2 delta_, start_, previous_, offset_, end_;
    float height_ = 0;
    int jumps_ = 1;
};
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float d, const Vec2& to, float height, int jumps);
    bool init(float d, const Vec2& to, float height, int jumps);
    void startWithTarget(Node* t) override;
private:
    Vec2 to_;
};

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float d, const BezierConfig& c);
    bool init(float d, const BezierConfig& c) { config_ = c; return initDuration(d); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
protected:
    BezierConfig config_;
    Vec2 start_, previous_, offset_, end_;
};
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float d, const BezierConfig& c);
    bool init(float d, const BezierConfig& c) { to_ = c; return initDuration(d); }
    void startWithTarget(Node* t) override;
private:
    BezierConfig to_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    bool init(float d, float sx, float sy) { endX_ = sx; endY_ = sy; return initDuration(d); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s);
    static ScaleBy* create(float d, float sx, float sy);
    bool init(float d, float sx, float sy) { byX_ = sx; byY_ = sy; return initDuration(d); }
    void startWithTarget(Node* t) override;
private:
    float byX_ = 1, byY_ = 1;
};

// Rotates to an angle by the shorter way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float degrees);
    bool init(float d, float degrees) { dst_ = degrees; return initDuration(d); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
private:
    float dst_ = 0, start_ = 0, diff_ = 0, end_ = 0;
};
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float degrees);
    bool init(float d, float degrees) { by_ = degrees; return initDuration(d); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
private:
    float by_ = 0, start_ = 0;
};

// Opacity steps are truncated; the last step sets the target exactly.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, int opacity);
    bool init(float d, int opacity) { to_ = opacity; return initDuration(d); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
protected:
    int from_ = 255, to_ = 255;
};
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
};
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
};

// Frame animation: the target sprite's image goes through `frames`, one
// every `delayPerUnit` seconds, `loops` times; the last frame stays.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<std::string>& frames, float delayPerUnit, unsigned loops = 1);
    bool init(const std::vector<std::string>& frames, float delayPerUnit, unsigned loops);
    const std::vector<std::string>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    float getDuration() const { return delay_ * frames_.size() * loops_; }
protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    Animation() = default;
private:
    std::vector<std::string> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
};
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    void startWithTarget(Node* t) override;
    void update(float t) override;
protected:
    ~Animate() override;
private:
    Animation* animation_ = nullptr;
    long long shown_ = -1;  // index of the frame on show (frames x loops may pass int)
};

// Progress of a ProgressTimer target, clamped to 0..100.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float d, float from, float to);
    bool init(float d, float from, float to) { from_ = from; to_ = to; return initDuration(d); }
    void update(float t) override;
protected:
    float from_ = 0, to_ = 100;
};
class ProgressTo : public ProgressFromTo {
public:
    static ProgressTo* create(float d, float to);
    void startWithTarget(Node* t) override;
};

// ---- composition ------------------------------------------------------
class Sequence : public Action {
public:
    static Sequence* createWithVector(const std::vector<Action*>& actions);
    template <class... A>
    static Sequence* create(Action* first, A*... rest) { return createWithVector({first, rest...}); }
    bool init(const std::vector<Action*>& actions);
    void startWithTarget(Node* t) override;
    float step(float dt) override;
    void stop() override;
    void abort() override;
    float getDuration() const override;
protected:
    ~Sequence() override;
private:
    std::vector<Action*> actions_;
    std::size_t index_ = 0;
    bool currentStarted_ = false;
};

class Spawn : public Action {
public:
    static Spawn* createWithVector(const std::vector<Action*>& actions);
    template <class... A>
    static Spawn* create(Action* first, A*... rest) { return createWithVector({first, rest...}); }
    bool init(const std::vector<Action*>& actions);
    void startWithTarget(Node* t) override;
    float step(float dt) override;
    void stop() override;
    void abort() override;
    float getDuration() const override;
protected:
    ~Spawn() override;
private:
    std::vector<Action*> actions_;
    std::vector<char> finished_;
};

// Runs the inner action `times` times in a row (restarting it each time,
// no copies); leftover time carries into the next repetition.
class Repeat : public Action {
public:
    static Repeat* create(Action* inner, unsigned times);
    bool init(Action* inner, unsigned times);
    void startWithTarget(Node* t) override;
    float step(float dt) override;
    void stop() override;
    void abort() override;
    float getDuration() const override;
    unsigned getCompleted() const { return completed_; }
protected:
    ~Repeat() override;
    Action* inner_ = nullptr;
    unsigned times_ = 1;
    unsigned completed_ = 0;
    bool innerStarted_ = false;
    bool forever_ = false;
};
// Repeats without end. An inner action of zero duration runs once per step.
class RepeatForever : public Repeat {
public:
    static RepeatForever* create(Action* inner);
    float getDuration() const override { return 0; }
};

// ---- easing -----------------------------------------------------------
// Wraps an interval action and reshapes its time; ends exactly at 1.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner);
    void startWithTarget(Node* t) override;
    void stop() override;
    void abort() override;
    void update(float t) override;
    virtual float ease(float t) const = 0;
    ActionInterval* getInnerAction() const { return inner_; }
protected:
    ~ActionEase() override;
    ActionInterval* inner_ = nullptr;
};
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* inner);
    float ease(float t) const override;
};
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner);
    float ease(float t) const override;
};
class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* inner);
    float ease(float t) const override;
};
class EaseRateAction : public ActionEase {
public:
    bool init(ActionInterval* inner, float rate) { rate_ = rate; return ActionEase::init(inner); }
protected:
    float rate_ = 2;
};
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* inner, float rate);
    float ease(float t) const override;
};
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* inner, float rate);
    float ease(float t) const override;
};
class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* inner, float rate);
    float ease(float t) const override;
};

// ---- the action manager ------------------------------------------------
// Runs every action in the order it was started. Actions of a paused target
// (paused, or not running) do not advance. An action started during the
// update phase of a tick gets its first step in the next tick; one started
// before the update phase (during input dispatch) in the same tick.
class ActionManager {
public:
    static ActionManager& instance();
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void update(float dt);
    std::size_t size() const;
    void clear();  // drops everything (driver reset)

private:
    struct Entry {
        Action* action;
        Node* target;
        unsigned long long startFrame;
        bool alive;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
    unsigned long long frame_ = 0;
    std::size_t dead_ = 0;
    void compact();
    // Aborts and stops actions whose entries were just marked dead, then
    // drops dead entries unless an update is running.
    void killMarked(std::vector<Action*>& killed);
};

}  // namespace eng
