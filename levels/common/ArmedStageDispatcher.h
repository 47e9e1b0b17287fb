#pragma once
// The stage dispatcher of the making steps that keep one stage number and
// re-arm through a scheduled `AllTouchSet` (level 2's cone step, level 4's
// waffle machine, and their like).
//
// A scene lists what arming each stage number does; the dispatcher holds the
// stage number, the busy flag and the re-arm:
//
//   rearm(stage, delay): the stage number becomes `stage` and the scene's
//     AllTouchSet is scheduled once, `delay` seconds later (0: at the next
//     scheduler update). Several pending re-arms each fire at their own
//     time.
//   AllTouchSet(): arms the stage the number names now: the stage's arm
//     step runs (opacity markers, target moves, ...), the busy flag is
//     cleared, then the stage's hint is shown on the layer, its points read
//     at this moment (after the arm step has moved what it moves). For a
//     number with no stage it does nothing at all, busy flag included.
//   take(): what every accepted stage tap and pick does first: "Tap
//     Button.mp3" at volume MUSIC (the stage's own sound when the scene
//     gives one), the hint hand removed, the busy flag set.
//
// Which node is armed, and for which action, is the scene's business (node
// opacities, tested for exact values); the dispatcher only arms in order.
//
// The scene keeps the member callback AllTouchSet(float) as a thin forward
// to the dispatcher and binds it with bind(this), so every delayed call is
// scheduled on the scene itself (and ends with it).
#include <functional>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "levels/common/Hint.h"

namespace eng {
class Node;
}  // namespace eng

namespace step {

class ArmedStageDispatcher {
public:
    static constexpr const char* kTapSound = "Tap Button.mp3";
    // The stage number of a scene whose stages are all behind it.
    static constexpr int kNoStage = -1;

    using Hint = step::Hint;

    struct Stage {
        // Arming: markers set, targets moved (runs before the hint is read).
        std::function<void()> arm;
        // The hint shown once armed, read when AllTouchSet runs.
        std::function<Hint()> hint;
    };

    // `layer` holds the hint hand; hint points are in its space.
    void setLayer(eng::Node* layer) { layer_ = layer; }
    void setHintDelay(float seconds) { hintDelay_ = seconds; }
    float hintDelay() const { return hintDelay_; }

    // Sets what arming stage number `number` (0 or more) does.
    void setStage(int number, Stage stage);
    bool hasStage(int number) const;

    // Binds the scene's AllTouchSet member.
    template <class Scene>
    void bind(Scene* scene) {
        scheduleReArm_ = [scene](float delay) { scene->scheduleOnce(&Scene::AllTouchSet, delay); };
    }

    // ---- the stage number and the busy flag
    int stage() const { return stage_; }
    void setStageNumber(int number) { stage_ = number; }
    bool busy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }

    // The stage number becomes `number`; AllTouchSet is scheduled once,
    // `delay` seconds later.
    void rearm(int number, float delay);

    // An accepted tap or pick: the sound, the hint hand removed, busy set.
    void take(const std::string& sound = kTapSound);

    // The scene's AllTouchSet forwards here.
    void AllTouchSet();

    // The hint the current stage would show now.
    Hint currentHint() const;

private:
    const Stage* stageAt(int number) const;

    eng::Node* layer_ = nullptr;
    float hintDelay_ = 0;
    std::vector<Stage> stages_;
    std::vector<bool> present_;
    int stage_ = 0;
    bool busy_ = false;
    std::function<void(float)> scheduleReArm_;
};

}  // namespace step
