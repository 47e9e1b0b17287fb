/*
 * Maps a stage number to its arming step and hint, and carries one round: take() marks the scene
 * busy, rearm() picks the next number and asks for a delayed callback, AllTouchSet() arms that
 * number and clears the flag. Without bind(), rearm() changes the number but schedules nothing.
 */
#include "levels/common/ArmedStageDispatcher.h"

#include "levels/common/StepHelpers.h"

namespace step {

void ArmedStageDispatcher::setStage(int number, Stage stage) {
    if (number < 0) return;
    const auto index = static_cast<std::size_t>(number);
    if (index >= stages_.size()) {
        // Both vectors grow together so one index fits both. Setting stage 3 in an empty table
        // makes four slots, with 0 to 2 marked absent.
        stages_.resize(index + 1);
        present_.resize(index + 1, false);
    }
    stages_[index] = std::move(stage);
    present_[index] = true;
}

bool ArmedStageDispatcher::hasStage(int number) const { return stageAt(number) != nullptr; }

const ArmedStageDispatcher::Stage* ArmedStageDispatcher::stageAt(int number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= stages_.size()) return nullptr;
    const auto index = static_cast<std::size_t>(number);
    return present_[index] ? &stages_[index] : nullptr;
}

void ArmedStageDispatcher::rearm(int number, float delay) {
    // The number changes at once and is shared by pending callbacks: rearm(2, 1) then rearm(3,
    // 0.5) arms stage 3 twice.
    stage_ = number;
    if (scheduleReArm_) scheduleReArm_(delay);
}

void ArmedStageDispatcher::take(const std::string& sound) {
    if (!sound.empty()) playEffect(sound);
    clearHint(layer_);
    busy_ = true;
}

void ArmedStageDispatcher::AllTouchSet() {
    const Stage* s = stageAt(stage_);
    if (!s) return;
    // Copied: an arm step may replace the stage table.
    const Stage armed = *s;
    if (armed.arm) armed.arm();
    // Cleared after the arm step, so a busy flag set inside that step does not last.
    busy_ = false;
    if (!armed.hint || !layer_) return;
    const Hint hint = armed.hint();
    if (!hint.shows()) return;
    // One hand at a time, whatever armed before.
    clearHint(layer_);
    showHint(layer_, hint, hintDelay_);
}

ArmedStageDispatcher::Hint ArmedStageDispatcher::currentHint() const {
    const Stage* s = stageAt(stage_);
    return (s && s->hint) ? s->hint() : Hint::none();
}

}  // namespace step
