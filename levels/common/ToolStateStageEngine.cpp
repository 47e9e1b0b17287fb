/*
 * Turns a scene's touches into drags, drops, rubs and taps. A touch runs the picks, which may set
 * tools to kHeld; each move then drags the held tools and tests them against their targets; a drop
 * or a release leaves a state that reset() later turns into kDone or kIdle. The stage number and
 * the rub count are shared by all the tools. The layer, the carrier and the reset binding belong
 * before any input, because conversions, delayed steps and resets go through them.
 */
#include "levels/common/ToolStateStageEngine.h"

#include "engine/Action.h"
#include "engine/Node.h"

namespace step {

ToolStateStageEngine::~ToolStateStageEngine() {
    // A loop never outlives its scene. No hook runs here: the scene that
    // holds the engine is being taken apart.
    for (Sound& s : sounds_) {
        s.sound.stop();
        s.on = false;
    }
}

// ---- set-up ---------------------------------------------------------------------------

ToolStateStageEngine::ToolId ToolStateStageEngine::addTool(Tool tool) {
    tools_.push_back(std::move(tool));
    // Keeps sounds_ the same length as tools_: a ToolId indexes both, so one must not grow without
    // the other.
    sounds_.emplace_back();
    return toolCount() - 1;
}

// The pointer goes into tools_, so a later addTool may invalidate it; fetch it again rather than
// keep it.
ToolStateStageEngine::Tool* ToolStateStageEngine::tool(ToolId id) {
    if (id < 0 || id >= toolCount()) return nullptr;
    return &tools_[static_cast<std::size_t>(id)];
}

const ToolStateStageEngine::Tool* ToolStateStageEngine::tool(ToolId id) const {
    if (id < 0 || id >= toolCount()) return nullptr;
    return &tools_[static_cast<std::size_t>(id)];
}

int ToolStateStageEngine::addPick(Pick pick) {
    picks_.push_back(std::move(pick));
    return pickCount() - 1;
}

int ToolStateStageEngine::addDragPick(ToolId id, eng::Node* touched, std::function<bool()> when,
                                      std::function<void(eng::Vec2)> onPick, std::string name) {
    Pick p;
    p.name = name.empty() && tool(id) ? tool(id)->name : std::move(name);
    p.touched = touched;
    // The kIdle test lets just one of several picks of the same tool fire per touch, since the
    // first makes it kHeld. An unknown id reads as kLocked and never fires.
    p.when = [this, id, when = std::move(when)] { return state(id) == kIdle && (!when || when()); };
    p.fire = [this, id, onPick = std::move(onPick)](eng::Vec2 point) {
        setState(id, kHeld);
        playEffect(kPickSound);
        clearHint();
        // Runs before follow(), so a node swapped in here is the one placed at the finger.
        if (onPick) onPick(point);
        follow(id, point);
    };
    return addPick(std::move(p));
}

int ToolStateStageEngine::addTapPick(eng::Node* touched, std::function<bool()> when, std::function<void()> onTap,
                                     std::string sound, std::string name) {
    Pick p;
    p.name = std::move(name);
    p.touched = touched;
    p.when = std::move(when);
    p.fire = [this, onTap = std::move(onTap), sound = std::move(sound)](eng::Vec2) {
        if (!sound.empty()) playEffect(sound);
        clearHint();
        if (onTap) onTap();
    };
    return addPick(std::move(p));
}

void ToolStateStageEngine::setStageEntry(int number, StageEntry entry) { entries_[number] = std::move(entry); }

// ---- geometry ---------------------------------------------------------------------------

eng::Vec2 ToolStateStageEngine::inParentOf(const eng::Node* node, eng::Vec2 point) const {
    const eng::Node* parent = node ? node->getParent() : nullptr;
    // Without a parent, or directly on the layer, the point is already in the right space.
    if (!parent || !layer_ || parent == layer_) return point;
    return parent->convertToNodeSpace(layer_->convertToWorldSpace(point));
}

bool ToolStateStageEngine::touches(const eng::Node* node, eng::Vec2 point) const {
    if (!node) return false;
    const eng::Node* parent = node->getParent();
    if (!parent || !layer_ || parent == layer_) return boxContains(node, point);
    return worldPointHits(parent, node, layer_->convertToWorldSpace(point));
}

eng::Node* ToolStateStageEngine::targetOf(const Tool& t) const {
    // A tool's own target function wins even when it returns null; the shared area is not a
    // fallback for that.
    if (t.target) return t.target();
    return targetArea_;
}

bool ToolStateStageEngine::hits(ToolId id) const {
    const Tool* t = tool(id);
    if (!t) return false;
    const eng::Node* tested = t->usesProbe ? probe_ : t->node;
    if (!boxesMeet(tested, targetOf(*t))) return false;
    return !t->canHit || t->canHit();
}

void ToolStateStageEngine::follow(ToolId id, eng::Vec2 point) {
    Tool* t = tool(id);
    if (!t || !t->node) return;
    t->node->setPosition(inParentOf(t->node, point));
}

// ---- input --------------------------------------------------------------------------------

int ToolStateStageEngine::touchBegan(eng::Vec2 point) {
    int fired = 0;
    // By index: a pick may not add picks, but the vector is read afresh.
    for (std::size_t i = 0; i < picks_.size(); ++i) {
        const Pick& p = picks_[i];
        if (p.touched && !touches(p.touched, point)) continue;
        if (p.when && !p.when()) continue;
        // The copy keeps the function alive while it runs, even if the scene changes the pick.
        if (auto fire = p.fire) {
            ++fired;
            fire(point);
        }
    }
    return fired;
}

void ToolStateStageEngine::touchMoved(eng::Vec2 point) {
    for (ToolId id = 0; id < toolCount(); ++id) {
        if (state(id) != kHeld) continue;
        Tool* t = tool(id);
        follow(id, point);
        if (t->node && t->heldZ != kKeepZ) t->node->setLocalZOrder(t->heldZ);
        if (t->container && t->heldZ != kKeepZ) t->container->setLocalZOrder(t->containerHeldZ);
        if (t->usesProbe && probe_) probe_->setPosition(point + t->probeOffset);
        if (auto onMove = t->onMove) onMove(point);
        // onMove may have dropped, locked or released the tool; it then skips the hit test.
        if (state(id) != kHeld) continue;

        const bool inside = hits(id);
        if (tool(id)->rub.finishCount > 0) {
            rubMove(id, inside);
            continue;
        }
        if (!inside) continue;
        // Fetched again because the callbacks above may have changed tools_.
        t = tool(id);
        // Loading uses up this move, so the drop needs a hit on a later one. If onLoad leaves the
        // target where it is, the very next move inside it drops the tool.
        if (t->twoPhase && t->loaded == 0) {
            t->loaded = 1;
            if (auto onLoad = t->onLoad) onLoad();
            continue;
        }
        drop(id);
    }
}

void ToolStateStageEngine::rubMove(ToolId id, bool inside) {
    Tool* t = tool(id);
    if (auto onInside = t->rub.onInside) onInside(inside);
    // Leaving the area stops the loop but keeps the count: with finishCount 3, the moves in, in,
    // out, in end in a drop.
    if (!inside) {
        setRubSound(id, false);
        return;
    }
    setRubSound(id, true);
    ++rubCount_;
    // The finish test uses this copy, so a setRubCount() inside onCount affects later moves, not
    // this one.
    const int count = rubCount_;
    if (auto onCount = tool(id)->rub.onCount) onCount(count);
    if (state(id) == kHeld && count >= tool(id)->rub.finishCount) {
        // Stopped before the drop, so onSoundChange(false) arrives ahead of onDrop.
        setRubSound(id, false);
        drop(id);
    }
}

void ToolStateStageEngine::drop(ToolId id) {
    // Set before onDrop, so a state the action sets itself stands. Nothing here schedules a reset:
    // unless the action leads to one, the tool stays kDropped.
    setState(id, kDropped);
    if (auto onDrop = tool(id)->onDrop) onDrop();
}

void ToolStateStageEngine::setRubSound(ToolId id, bool on) {
    if (id < 0 || id >= toolCount()) return;
    Sound& s = sounds_[static_cast<std::size_t>(id)];
    // Makes repeated calls harmless: many moves inside start the loop once, and onSoundChange
    // hears only real changes.
    if (s.on == on) return;
    const Tool& t = tools_[static_cast<std::size_t>(id)];
    if (on) {
        // A tool without a loop sound still gets its flag and its onSoundChange calls.
        if (!t.rub.loopSound.empty()) s.sound.play(t.rub.loopSound, true);
    } else {
        s.sound.stop();
    }
    s.on = on;
    if (auto onSoundChange = t.rub.onSoundChange) onSoundChange(on);
}

// No hit test here: a drop can only come from a move, so a tool still held has missed its target.
void ToolStateStageEngine::touchEnded() {
    for (ToolId id = 0; id < toolCount(); ++id)
        if (state(id) == kHeld) release(id);
}

void ToolStateStageEngine::release(ToolId id) {
    setState(id, kReleased);
    setRubSound(id, false);
    Tool* t = tool(id);
    if (auto slide = t->slideHome) {
        slide();
    } else if (t->node && t->home) {
        // The slide takes 0.5 s and the default reset comes at 0.51 s. Until then the tool is
        // kReleased, which drag picks refuse, so it can't be grabbed in mid-slide. With neither
        // slideHome nor home, the node stays where it was let go.
        t->node->runAction(eng::MoveTo::create(kSlideHomeTime, t->home()));
    }
    if (auto onRelease = tool(id)->onRelease) onRelease();
    scheduleReset(tool(id)->resetDelay);
}

// ---- reset ----------------------------------------------------------------------------------

void ToolStateStageEngine::reset() {
    for (ToolId id = 0; id < toolCount(); ++id) {
        // The old state is kept because setState overwrites it and the branch below still needs
        // it.
        const int s = state(id);
        if (s != kReleased && s != kDropped) continue;
        setState(id, s == kReleased ? kIdle : kDone);
        Tool* t = tool(id);
        if (t->node && t->restZ != kKeepZ) t->node->setLocalZOrder(t->restZ);
        if (t->container && t->containerRestZ != kKeepZ) t->container->setLocalZOrder(t->containerRestZ);
        if (s == kReleased) {
            // onRearm replaces the default, so a tool that sets it must show its stage's hint
            // itself.
            if (auto onRearm = t->onRearm)
                onRearm();
            else if (t->rearmStage != 0)
                show_indication(t->rearmStage);
        } else if (auto onComplete = t->onComplete) {
            onComplete();
        }
    }
}

void ToolStateStageEngine::scheduleReset(float delay) {
    // Without bind() nothing is scheduled, and released or dropped tools keep their state until
    // reset() is called directly.
    if (scheduleReset_) scheduleReset_(delay);
}

// ---- stages and hints ----------------------------------------------------------------------

void ToolStateStageEngine::show_indication(int n) {
    stage_ = n;
    auto it = entries_.find(n);
    if (it == entries_.end()) return;
    // A copy, so the arm step may replace this stage's entry while it runs.
    const StageEntry entry = it->second;
    if (entry.arm) entry.arm();
    // A stage without a hint leaves the hand already on screen in place.
    if (entry.hint) showHint(entry.hint());
}

void ToolStateStageEngine::clearHint() { step::clearHint(layer_); }

void ToolStateStageEngine::showHint(const Hint& hint) {
    // A hint that shows nothing returns before clearHint(), so it doesn't remove the current hand
    // either.
    if (!layer_ || !hint.shows()) return;
    clearHint();
    step::showHint(layer_, hint, hintDelay_);
}

void ToolStateStageEngine::after(float delay, std::function<void()> fn) {
    eng::Node* carrier = carrier_ ? carrier_ : layer_;
    if (!carrier || !fn) return;
    eng::Action* call = eng::CallFunc::create(std::move(fn));
    // Negative delays take the same path as 0.
    if (delay > 0)
        carrier->runAction(eng::Sequence::create(eng::DelayTime::create(delay), call));
    else
        carrier->runAction(eng::Sequence::create(call));
}

void ToolStateStageEngine::showAfter(int n, float delay) {
    // The stage number changes only when the step runs, so picks of the current stage stay active
    // during the delay. The step holds this engine's pointer, so the engine must outlive it.
    after(delay, [this, n] { show_indication(n); });
}

// ---- tool state -----------------------------------------------------------------------------

int ToolStateStageEngine::state(ToolId id) const {
    const Tool* t = tool(id);
    // kLocked for an unknown id makes the idle, held and reset tests all fail, so no caller needs
    // its own check.
    return t ? t->state : kLocked;
}

void ToolStateStageEngine::setState(ToolId id, int value) {
    if (Tool* t = tool(id)) t->state = value;
}

int ToolStateStageEngine::loaded(ToolId id) const {
    const Tool* t = tool(id);
    return t ? t->loaded : 0;
}

void ToolStateStageEngine::setLoaded(ToolId id, int value) {
    if (Tool* t = tool(id)) t->loaded = value;
}

bool ToolStateStageEngine::rubSoundOn(ToolId id) const {
    return id >= 0 && id < toolCount() && sounds_[static_cast<std::size_t>(id)].on;
}

int ToolStateStageEngine::rubSoundId(ToolId id) const {
    return (id >= 0 && id < toolCount()) ? sounds_[static_cast<std::size_t>(id)].sound.id() : -1;
}

void ToolStateStageEngine::stopSounds() {
    // Tool states stay as they are: a tool still held starts its loop again on the next move
    // inside its area.
    for (ToolId id = 0; id < toolCount(); ++id) setRubSound(id, false);
}

}  // namespace step
