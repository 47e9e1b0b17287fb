/*
 * Runs an ordered list of tap and drag stages from two parallel vectors, the stages and their
 * flags. A touch is tested against the first stage not done, and an accepted one sets busy_, which
 * shuts out new touches until it is cleared, normally by show_indication. A drag released early
 * passes through moveBack and touchEnable to show_indication, each step scheduled on the scene, so
 * bind has to come first. A finished stage must get to show_indication through its own hook.
 */
#include "levels/common/ByteFlagStageEngine.h"

#include "engine/Action.h"
#include "engine/Node.h"
#include "levels/common/StepHelpers.h"

namespace step {

int ByteFlagStageEngine::addStage(Stage stage) {
    // Both vectors grow together, since one index serves the stage and its flags.
    stages_.push_back(std::move(stage));
    flags_.push_back(Flags{});
    return stageCount() - 1;
}

// The pointer aims into the vector, so a later addStage can invalidate it.
ByteFlagStageEngine::Stage* ByteFlagStageEngine::stage(int index) {
    if (index < 0 || index >= stageCount()) return nullptr;
    return &stages_[static_cast<std::size_t>(index)];
}

const ByteFlagStageEngine::Stage* ByteFlagStageEngine::stageAt(int index) const {
    if (index < 0 || index >= stageCount()) return nullptr;
    return &stages_[static_cast<std::size_t>(index)];
}

// Worked out afresh from the flags: with done, open, done it returns 1, and clearing the flag of
// stage 0 makes that stage current again.
int ByteFlagStageEngine::current() const {
    for (int i = 0; i < stageCount(); ++i)
        if (!flags_[static_cast<std::size_t>(i)].done) return i;
    return -1;
}

bool ByteFlagStageEngine::done(int index) const {
    return index >= 0 && index < stageCount() && flags_[static_cast<std::size_t>(index)].done;
}

bool ByteFlagStageEngine::picked(int index) const {
    return index >= 0 && index < stageCount() && flags_[static_cast<std::size_t>(index)].picked;
}

void ByteFlagStageEngine::setDone(int index, bool value) {
    if (index >= 0 && index < stageCount()) flags_[static_cast<std::size_t>(index)].done = value;
}

void ByteFlagStageEngine::setPicked(int index, bool value) {
    if (index >= 0 && index < stageCount()) flags_[static_cast<std::size_t>(index)].picked = value;
}

// ---- input ---------------------------------------------------------------------------

bool ByteFlagStageEngine::touchBegan(eng::Vec2 point) {
    if (!armed_ || busy_) return false;
    const int k = current();
    const Stage* s = stageAt(k);
    // With every stage done k is -1 and s is null. A tap stage that only marks itself picked stays
    // current and stops here on later touches.
    if (!s || picked(k)) return false;
    const bool hit = s->accepts ? s->accepts(point) : boxContains(s->touched, point);
    if (!hit) return false;

    if (!s->pickSound.empty()) playEffect(s->pickSound);
    clearHint(layer_);
    busy_ = true;
    if (s->kind == Kind::Tap) {
        if (s->tapMarksDone)
            setDone(k, true);
        else
            setPicked(k, true);
        // Hooks are called from copies: a hook may change the stage table.
        if (auto onTap = s->onTap) onTap();
        return true;
    }
    setPicked(k, true);
    if (s->pick != Pick::ToolItself) {
        if (s->hideToolOnPick && s->touched) s->touched->setVisible(false);
        if (s->dragged) s->dragged->setVisible(true);
    }
    if (s->pick != Pick::CopyWhereItLies && s->dragged) s->dragged->setPosition(point);
    if (auto onPick = s->onPick) onPick();
    return true;
}

void ByteFlagStageEngine::touchMoved(eng::Vec2 point) {
    const int k = current();
    const Stage* s = stageAt(k);
    if (!s || s->kind != Kind::Drag || !picked(k)) return;
    // The node is placed before the test, so the box check sees its new position.
    if (s->dragged) s->dragged->setPosition(point);
    auto onMove = s->onMove;
    const bool finished = onMove ? onMove(point) : boxesMeet(s->dragged, s->target);
    if (!finished) return;
    // Done is set before onDrop, so further moves no longer reach this stage and moveBack passes
    // over it. The stage is looked up again by index because onMove may have changed the table and
    // left s dangling.
    setDone(k, true);
    if (auto onDrop = stages_[static_cast<std::size_t>(k)].onDrop) onDrop();
}

void ByteFlagStageEngine::touchEnded() {
    if (!busy_ || slideBackPending_) return;
    slideBackPending_ = true;
    if (scheduleMoveBack_) scheduleMoveBack_(0);
}

// ---- callbacks --------------------------------------------------------------------------

void ByteFlagStageEngine::defaultSlideBack(const Stage& s) {
    if (!s.dragged) return;
    if (s.pick == Pick::ToolItself) {
        s.dragged->runAction(eng::MoveTo::create(kSlideBackTime, s.home));
        return;
    }
    // The copy travels to the tool's present position, and its hiding and the tool's return both
    // fall at kSlideBackTime, so one replaces the other.
    const eng::Vec2 toolAt = s.touched ? s.touched->getPosition() : s.dragged->getPosition();
    s.dragged->runAction(eng::Sequence::create(eng::MoveTo::create(kSlideBackTime, toolAt), eng::Hide::create()));
    if (s.touched)
        s.touched->runAction(eng::Sequence::create(eng::DelayTime::create(kSlideBackTime), eng::Show::create()));
}

void ByteFlagStageEngine::moveBack() {
    for (int k = 0; k < stageCount(); ++k) {
        const Stage& s = stages_[static_cast<std::size_t>(k)];
        if (s.kind != Kind::Drag || !picked(k) || done(k)) continue;
        setPicked(k, false);
        // Read before the hook runs, as the hook may change the table that s refers to. busy_
        // stays set during the slide, so nothing can be picked until the re-arm.
        const float reArm = s.reArmDelay;
        if (auto onSlideBack = s.onSlideBack)
            onSlideBack();
        else
            defaultSlideBack(s);
        if (scheduleTouchEnable_) scheduleTouchEnable_(reArm);
        return;
    }
}

void ByteFlagStageEngine::touchEnable() {
    if (scheduleShowIndication_) scheduleShowIndication_(0);
}

ByteFlagStageEngine::Hint ByteFlagStageEngine::currentHint() const {
    const Stage* s = stageAt(current());
    if (!s) return Hint{};
    if (s->hint) return s->hint();
    if (s->kind == Kind::Tap) return Hint::tap(s->tapHint);
    // Positions are converted to layer space at the time of the call, so a tool that has moved
    // gets a hint from where it is now.
    return Hint::drag(positionIn(s->touched, layer_), positionIn(s->target, layer_));
}

void ByteFlagStageEngine::show_indication() {
    busy_ = false;
    slideBackPending_ = false;
    armed_ = true;
    // One hand at a time: a hand still shown (a re-arm that came twice)
    // goes before the next.
    clearHint(layer_);
    showHint(layer_, currentHint(), hintDelay_);
}

}  // namespace step
