#pragma once
// The stage engine of the making steps that keep one stage number and one
// state per tool (level 3's freezing step, level 4's batter step, the
// scooping of level 4's cone step).
//
// There is no busy flag: the stage number, the tool states and the exact
// opacities the scene tests guard every input.
//
// ---- what it holds
//   stage number   the stage the scene waits for. show_indication(n) sets it
//                  (and shows n's hint); scene callbacks may set it directly
//                  with setStage(). kStoring (100) is used while a dropped
//                  item is put away: no stage-bound test accepts it.
//   tools          one record per tool the player drags, in the scene's
//                  fixed order (the order of touch moved, touch ended and
//                  reset). A tool's state is one of:
//                    kIdle 0      may be picked when its pick test allows
//                    kHeld 1      follows the finger, tested on every move
//                    kDropped 2   met its target; its drop action runs
//                    kDone 3      finished (the scene may set 0 for reuse)
//                    kReleased 10 let go off target; sliding home, reset due
//                    other        locked (kLocked 20 by convention): reacts to
//                                 nothing until the scene sets kIdle
//                  Tapped devices (switches, doors) keep their own integers
//                  in the scene and never take 10; their taps are picks too.
//   picks          the tests of touch began, in the scene's fixed order.
//                  Every test runs on every touch: one that fires does not
//                  end the pass, and a later test sees what an earlier one
//                  changed.
//   target area    the invisible sprite most tools are dropped on (the scene
//                  moves it from stage to stage); a tool may name another.
//   probe          an invisible sprite that a tool judged by a point rather
//                  than by its picture carries at the finger (plus a fixed
//                  offset) on every move; its box is tested instead.
//   rub count      move events in which a rubbing tool met its area; the
//                  scene zeroes it before each rub.
//
// ---- touch began (touchBegan(point), point in the layer's space)
//   Each pick in order. A drag pick fires when the point lies in its node's
//   box (the point converted into the node's parent's space; a parent at
//   scale 0 contains nothing), the tool is kIdle and the pick's `when` holds:
//   the tool becomes kHeld, "Tap Button.mp3" plays, the hint hand goes, the
//   pick's onPick runs (it may choose which node is dragged: a copy, or one
//   of several like tools) and the dragged node is put at the finger.
//   A tap pick fires on the box and `when`: its sound (by default "Tap
//   Button.mp3"), the hint hand removed, then its action.
//
// ---- touch moved (touchMoved(point))
//   For each tool kHeld, in order: the node follows the finger (in its
//   parent's space); raised to z 11 among its siblings when `heldZ` is set
//   (its container to z 12); the probe to the finger + probeOffset when the
//   tool uses it; onMove; then the hit test: the probe's box (or the node's)
//   meets the target's box, and canHit holds.
//     plain drag:  a hit makes it kDropped and runs onDrop (the drop action,
//                  whose last step slides the tool and calls scheduleReset).
//     two-phase:   while `loaded` is 0 a hit only loads (loaded 1, onLoad:
//                  typically the target area moves on); a hit with `loaded`
//                  set is the drop. `loaded` survives a release.
//     rubbing:     while the probe meets the area each move adds 1 to the
//                  rub count and calls onCount(count); at finishCount the
//                  tool is kDropped and onDrop runs. The tool's looping
//                  sound starts when the probe enters (once, flagged) and
//                  stops when it leaves, and onSoundChange reports each
//                  change; onInside reports every move, in or out.
//   A tool that is no longer kHeld is not moved by further moves.
//
// ---- touch ended (touchEnded())
//   For each tool kHeld, in order: kReleased; a rubbing sound stops; the
//   node slides home in 0.5 s (or the tool's slideHome replaces the slide);
//   onRelease (clean-up: rotation, auxiliary sprites); reset scheduled
//   `resetDelay` (0.51 s) later.
//
// ---- reset() (the scene's reset(float) member forwards here)
//   One pass over the tools in order:
//     kReleased: kIdle, z back to restZ (container to containerRestZ), then
//                onRearm (restore what the pick changed; show the stage's
//                hint again: by default show_indication(rearmStage)).
//     kDropped:  kDone, z back, then onComplete (the completion effect and
//                the next stage; a reused tool sets itself kIdle and counts
//                its uses in a counter of the scene).
//     other:     nothing.
//   So one call completes whichever tool scheduled it; a second pending call
//   finds nothing to do unless another tool dropped or was released since.
//
// ---- hints and delayed steps
//   show_indication(n): the stage number becomes n, n's arm step runs (moves
//   the target area, sets an arming opacity) and n's hint is shown, one hand
//   at a time (the hand shown before goes). A number without an entry only
//   sets the stage. showHint(hint) shows a hint directly (Hint::tap or
//   Hint::drag), after the hint delay (0.1 s). after(delay, fn) runs fn as
//   a delayed step on the carrier node (a delay and a callback; a delay of
//   0 is the callback alone, which runs on the next frame).
//
// The scene keeps the member callback reset(float) as a thin forward and
// binds it with bind(this), so every pending reset is scheduled on the
// scene itself and ends with it.
//
// In outline:
//
//   ToolStateStageEngine stages;
//   stages.setLayer(this); stages.setCarrier(backdropNode); stages.bind(this);
//   stages.setTargetArea(target); stages.setProbe(probe);
//   ToolId bowl = stages.addTool({...node, home, onDrop, onRearm, onComplete});
//   stages.addDragPick(bowl, bowlSprite, [this] { return stages.stage() == 1; });
//   stages.addTapPick(target, [this] { return stages.stage() == 2 && count == 0; }, [this] { ... });
//   stages.setStageEntry(1, {{}, [this] { return step::Hint::drag(bowlAt, targetAt); }});
//   void S::reset(float) { stages.reset(); }
//   touch began / moved / ended: stages.touchBegan(touchPoint()), ...
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "levels/common/Hint.h"
#include "levels/common/StepHelpers.h"

namespace eng {
class Node;
}  // namespace eng

namespace step {

class ToolStateStageEngine {
public:
    // Tool states.
    static constexpr int kIdle = 0;
    static constexpr int kHeld = 1;
    static constexpr int kDropped = 2;
    static constexpr int kDone = 3;
    static constexpr int kReleased = 10;
    static constexpr int kLocked = 20;
    // The stage number while a dropped item is put away.
    static constexpr int kStoring = 100;

    static constexpr const char* kPickSound = "Tap Button.mp3";
    static constexpr float kHintDelay = 0.1f;
    static constexpr float kSlideHomeTime = 0.5f;
    static constexpr float kResetDelay = 0.51f;
    // reset after a tool that leaves over 1 s.
    static constexpr float kLeaveResetDelay = 1.01f;
    static constexpr int kHeldZ = 11;
    static constexpr int kHeldContainerZ = 12;
    // No z change.
    static constexpr int kKeepZ = -1000000;

    using ToolId = int;
    static constexpr ToolId kNoTool = -1;

    struct Rub {
        // Moves counted that finish the rub (the tool drops at this count).
        int finishCount = 0;
        // Loops while the probe meets the area ("" for none).
        std::string loopSound;
        // After each counted move, with the new count.
        std::function<void(int)> onCount;
        // Every move while held: whether the probe meets the area.
        std::function<void(bool)> onInside;
        // The loop started (true) or stopped (false).
        std::function<void(bool)> onSoundChange;
    };

    struct Tool {
        std::string name;
        // The starting state (kLocked, or any value no test accepts, for a
        // tool that waits for an earlier stage).
        int state = kIdle;
        // The node that follows the finger (a pick may change it).
        eng::Node* node = nullptr;

        // z while held, set on every move (kKeepZ: none); the container (a
        // parent the node is dragged inside) takes containerHeldZ.
        int heldZ = kKeepZ;
        eng::Node* container = nullptr;
        int containerHeldZ = kHeldContainerZ;
        // z set by reset, whether the tool dropped or was released.
        int restZ = kKeepZ;
        int containerRestZ = kKeepZ;

        // The probe follows the finger plus this offset (layer space) and
        // its box is the one tested.
        bool usesProbe = false;
        eng::Vec2 probeOffset;
        // The drop target (null: the target area).
        std::function<eng::Node*()> target;
        // An extra condition of a hit.
        std::function<bool()> canHit;
        // Every move while held, after the node and the probe have moved.
        std::function<void(eng::Vec2)> onMove;

        // Two-phase: the first hit loads (loaded 1, onLoad), the next drops.
        bool twoPhase = false;
        int loaded = 0;
        std::function<void()> onLoad;
        // A rubbing tool (finishCount above 0) counts moves inside instead.
        Rub rub;

        // The drop: the tool is kDropped; runs its action.
        std::function<void()> onDrop;

        // Release: where the node slides (its parent's space), or a slide
        // of the tool's own instead; then onRelease's clean-up.
        std::function<eng::Vec2()> home;
        std::function<void()> slideHome;
        std::function<void()> onRelease;
        float resetDelay = kResetDelay;

        // reset of a released tool (now kIdle): by default
        // show_indication(rearmStage) when rearmStage is not 0.
        int rearmStage = 0;
        std::function<void()> onRearm;
        // reset of a dropped tool (now kDone).
        std::function<void()> onComplete;
    };

    // A test of touch began.
    struct Pick {
        std::string name;
        // The touch must lie in this node's box (null: no box test).
        eng::Node* touched = nullptr;
        // Stage, state, opacity and armed-flag conditions.
        std::function<bool()> when;
        // What fires (the point in the layer's space).
        std::function<void(eng::Vec2)> fire;
    };

    // The arm step and the hint of a stage number (show_indication); the
    // hint is read after the arm step, when it is shown.
    struct StageEntry {
        std::function<void()> arm;
        std::function<Hint()> hint;
    };

    ToolStateStageEngine() = default;
    ~ToolStateStageEngine();
    ToolStateStageEngine(const ToolStateStageEngine&) = delete;
    ToolStateStageEngine& operator=(const ToolStateStageEngine&) = delete;

    // ---- set-up
    // The layer: the space of touch points, the parent of the hint hand.
    void setLayer(eng::Node* layer) { layer_ = layer; }
    eng::Node* layer() const { return layer_; }
    // The node that carries delayed steps (after()).
    void setCarrier(eng::Node* carrier) { carrier_ = carrier; }
    eng::Node* carrier() const { return carrier_; }
    void setTargetArea(eng::Node* area) { targetArea_ = area; }
    eng::Node* targetArea() const { return targetArea_; }
    void setProbe(eng::Node* probe) { probe_ = probe; }
    eng::Node* probe() const { return probe_; }
    void setHintDelay(float seconds) { hintDelay_ = seconds; }

    // Binds the scene's reset member.
    template <class Scene>
    void bind(Scene* scene) {
        scheduleReset_ = [scene](float delay) { scene->scheduleOnce(&Scene::reset, delay); };
    }

    ToolId addTool(Tool tool);
    int toolCount() const { return static_cast<int>(tools_.size()); }
    // The record of a tool; null for an unknown id.
    Tool* tool(ToolId id);
    const Tool* tool(ToolId id) const;

    int addPick(Pick pick);
    // The standard drag pick of `tool` from `touched` (see touch began).
    int addDragPick(ToolId tool, eng::Node* touched, std::function<bool()> when,
                    std::function<void(eng::Vec2)> onPick = {}, std::string name = "");
    // The standard tap on `touched`; `sound` "" plays nothing.
    int addTapPick(eng::Node* touched, std::function<bool()> when, std::function<void()> onTap,
                   std::string sound = kPickSound, std::string name = "");
    int pickCount() const { return static_cast<int>(picks_.size()); }

    void setStageEntry(int number, StageEntry entry);

    // ---- input (points in the layer's space)
    // Runs every pick in order; returns how many fired.
    int touchBegan(eng::Vec2 point);
    void touchMoved(eng::Vec2 point);
    void touchEnded();

    // ---- the scheduled member the scene forwards
    void reset();
    // Schedules the scene's reset `delay` seconds from now.
    void scheduleReset(float delay = kResetDelay);

    // ---- stages and hints
    int stage() const { return stage_; }
    void setStage(int number) { stage_ = number; }
    // The stage number becomes n; n's arm step and hint.
    void show_indication(int n);
    // A hint on the layer after the hint delay, the hand before removed.
    void showHint(const Hint& hint);
    void clearHint();
    // fn as a delayed step on the carrier (0: the next frame).
    void after(float delay, std::function<void()> fn);
    // show_indication(n) as a delayed step.
    void showAfter(int n, float delay);

    // ---- tool state
    int state(ToolId id) const;
    void setState(ToolId id, int state);
    int loaded(ToolId id) const;
    void setLoaded(ToolId id, int loaded);
    int rubCount() const { return rubCount_; }
    void setRubCount(int count) { rubCount_ = count; }
    // The rubbing loop of a tool: playing, and its id (-1 when none).
    bool rubSoundOn(ToolId id) const;
    int rubSoundId(ToolId id) const;
    // Stops every rubbing loop (the scene is covered or goes away).
    void stopSounds();

    // ---- what the tests use
    // Whether a point (layer space) lies in a node's box, the point
    // converted into the node's parent's space.
    bool touches(const eng::Node* node, eng::Vec2 point) const;
    // Whether a tool's hit test holds now.
    bool hits(ToolId id) const;

private:
    struct Sound {
        KeptSound sound;
        bool on = false;
    };
    // The layer point in the node's parent's space.
    eng::Vec2 inParentOf(const eng::Node* node, eng::Vec2 point) const;
    eng::Node* targetOf(const Tool& t) const;
    void follow(ToolId id, eng::Vec2 point);
    void rubMove(ToolId id, bool inside);
    void drop(ToolId id);
    void setRubSound(ToolId id, bool on);
    void release(ToolId id);

    eng::Node* layer_ = nullptr;
    eng::Node* carrier_ = nullptr;
    eng::Node* targetArea_ = nullptr;
    eng::Node* probe_ = nullptr;
    float hintDelay_ = kHintDelay;
    std::vector<Tool> tools_;
    std::vector<Sound> sounds_;
    std::vector<Pick> picks_;
    std::map<int, StageEntry> entries_;
    int stage_ = 0;
    int rubCount_ = 0;
    std::function<void(float)> scheduleReset_;
};

}  // namespace step
