#pragma once
// The stage engine of the making steps that mark each stage done in a flag
// (R1V1, R1V2, R3V1, R5V1, R5V2).
//
// A scene lists its stages in order. The current stage is the first one not
// done; only it reacts. Per stage there is a done flag and a picked flag
// (true while the stage's tool is held); one busy flag blocks input from an
// accepted tap or pick until the next re-arm, and a slide-back flag is set
// from the first touch end while busy until that re-arm.
//
//   touchBegan(point): nothing before the first re-arm, while busy, or while
//     the current stage's picked flag is set; otherwise, when the stage
//     accepts the point (by default: it lies in the touched node's box):
//     the pick sound ("Tap Button.mp3" unless the stage says otherwise), the
//     hint hand removed, busy set, and
//       tap stage:  its done flag set (or its picked flag, for a tap that
//                   must never count as done), then its onTap action;
//       drag stage: its picked flag set; the tool hidden and the drag copy
//                   shown (see Pick), then its onPick changes.
//   touchMoved(point): for the current drag stage while picked: the dragged
//     node placed at the point; the drop test (by default the dragged node's
//     box meets the target's box; a stage may test for itself with onMove);
//     on a hit the done flag is set and onDrop runs (the action sequence
//     whose finish re-arms, through the scene's show_indication).
//   touchEnded(): while busy and no slide-back is pending: pending set and
//     the scene's moveBack scheduled once with no delay.
//   moveBack(): the first drag stage, in order, that is picked and not done
//     loses its picked flag and slides back (the copy moves to the tool in
//     0.5 s and hides, the tool shows again 0.5 s later; a tool dragged
//     itself moves home in 0.5 s; or the stage's onSlideBack), then the
//     scene's touchEnable is scheduled after the stage's re-arm delay. With
//     none, nothing happens: the stage's own finish re-arms.
//   touchEnable(): the scene's show_indication scheduled with no delay.
//   show_indication(): busy and slide-back cleared together; input armed;
//     any hint hand removed; the current stage's hint shown (a tap hint at a
//     point, a drag hint from the tool's position to the target's, taken now)
//     after the hint delay. With every stage done it shows nothing.
//
// The scene keeps the member callbacks show_indication, moveBack and
// touchEnable (taking the scheduler's float) as thin forwards to the engine,
// and binds them with bind(this), so every delayed call is scheduled on the
// scene itself.
#include <functional>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "levels/common/Hint.h"

namespace eng {
class Node;
}  // namespace eng

namespace step {

class ByteFlagStageEngine {
public:
    enum class Kind { Tap, Drag };
    // How a drag stage's dragged node appears at the pick.
    enum class Pick {
        CopyWhereItLies,  // the copy shows where it was placed at set-up
        CopyAtTouch,      // the copy shows at the touch point
        ToolItself,       // the tool is dragged itself (from the touch point); nothing is hidden
    };
    using Hint = step::Hint;

    static constexpr const char* kPickSound = "Tap Button.mp3";
    static constexpr float kSlideBackTime = 0.5f;
    static constexpr float kReArmDelay = 0.5f;

    struct Stage {
        Kind kind = Kind::Tap;
        // Tap target (tap stage) or the tool the player picks (drag stage).
        eng::Node* touched = nullptr;
        // The node that follows the finger: the drag copy, or the tool.
        eng::Node* dragged = nullptr;
        // The drop target.
        eng::Node* target = nullptr;
        Pick pick = Pick::CopyWhereItLies;
        // The tool hides while its copy is held (copies only).
        bool hideToolOnPick = true;
        // A tap marks the stage done; when false it marks it picked and the
        // stage never reacts again.
        bool tapMarksDone = true;
        // Played at an accepted tap or pick; "" plays nothing.
        std::string pickSound = kPickSound;
        // Tap stage: the tap hint's point (layer space).
        eng::Vec2 tapHint;
        // Tool dragged itself: where it slides back.
        eng::Vec2 home;
        float reArmDelay = kReArmDelay;

        // Optional hooks.
        // Whether a touch point picks or taps the stage (default: it lies
        // in `touched`'s box).
        std::function<bool(eng::Vec2)> accepts;
        // The tap stage's action (it ends by scheduling show_indication).
        std::function<void()> onTap;
        // Extra changes at the pick (after the copy is shown).
        std::function<void()> onPick;
        // Called on every move while held, after the dragged node was placed;
        // returns true when the move finishes the stage (replaces the box test).
        std::function<bool(eng::Vec2)> onMove;
        // The drop: runs the stage's sequence (its finish re-arms).
        std::function<void()> onDrop;
        // Replaces the default slide-back.
        std::function<void()> onSlideBack;
        // Replaces the default hint.
        std::function<Hint()> hint;
    };

    // `layer` holds the hint hand and is the space of every position.
    void setLayer(eng::Node* layer) { layer_ = layer; }
    void setHintDelay(float seconds) { hintDelay_ = seconds; }
    float hintDelay() const { return hintDelay_; }
    // Adds a stage at the end; returns its number.
    int addStage(Stage stage);
    int stageCount() const { return static_cast<int>(stages_.size()); }
    Stage* stage(int index);

    // Binds the scene's show_indication, moveBack and touchEnable members.
    template <class Scene>
    void bind(Scene* scene) {
        scheduleShowIndication_ = [scene](float d) { scene->scheduleOnce(&Scene::show_indication, d); };
        scheduleMoveBack_ = [scene](float d) { scene->scheduleOnce(&Scene::moveBack, d); };
        scheduleTouchEnable_ = [scene](float d) { scene->scheduleOnce(&Scene::touchEnable, d); };
    }

    // ---- input (points in the layer's space)
    // True when the touch was taken by a stage.
    bool touchBegan(eng::Vec2 point);
    void touchMoved(eng::Vec2 point);
    void touchEnded();

    // ---- the callbacks the scene forwards
    void show_indication();
    void moveBack();
    void touchEnable();

    // ---- state
    // The current stage: the first one not done; -1 when every stage is done.
    int current() const;
    bool done(int index) const;
    bool picked(int index) const;
    void setDone(int index, bool done);  // a repeated stage clears it again
    void setPicked(int index, bool picked);
    bool busy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }
    bool slideBackPending() const { return slideBackPending_; }
    // True once the first hint has been shown: input reaches the stages
    // (nothing reacts before the scene's first show_indication). A scene
    // whose stages may take input before their first hint calls arm().
    bool armed() const { return armed_; }
    void arm() { armed_ = true; }

    // The hint the current stage shows now (what show_indication shows).
    Hint currentHint() const;

private:
    struct Flags {
        bool done = false;
        bool picked = false;
    };
    const Stage* stageAt(int index) const;
    void defaultSlideBack(const Stage& s);

    eng::Node* layer_ = nullptr;
    float hintDelay_ = 0.5f;
    std::vector<Stage> stages_;
    std::vector<Flags> flags_;
    bool busy_ = false;
    bool slideBackPending_ = false;
    bool armed_ = false;
    std::function<void(float)> scheduleShowIndication_;
    std::function<void(float)> scheduleMoveBack_;
    std::function<void(float)> scheduleTouchEnable_;
};

}  // namespace step
