#pragma once
// The blender's run of the mixing steps, once its button is down: 6 s of
// mixing round the bowl, then the blender leaves.
//
// From the start:
//   0.0  the loop "blender_snd.mp3" (kept in `sound`), the gauge's bar fills
//        to 100 % in 6 s; each 2 s pass (passes 1, 2, 3 at 0, 2 and 4 s)
//        plays pass n's mixture frames (0.2 s each) three times on the
//        mixture and the blender's frames "com_blender_used_2.png",
//        "com_blender_used_3.png" (0.1 s each) ten times, while the blender
//        goes round the bowl: (490, 523), (394, 542), (311, 513),
//        (381, 505), (383, 512), 0.4 s a point;
//   6.2  the gauge's star grows to 1 in 0.4 s (back-out); 0.5 s later its
//        back leaves to (1300, 750) in 0.5 s (back-in) with "exit_sfx.mp3";
//        the mixture shows `mixed`, the loop stops, the blender shows
//        "com_blender_used.png";
//   6.7  the blender moves up by (0, 100) in 0.5 s, then away by (500, 0)
//        in 0.5 s with "exit_sfx.mp3" (both scaled);
//   7.7  done() (the step's finish).
#include <functional>
#include <string>
#include <vector>

#include "levels/common/ProgressGauge.h"
#include "levels/common/StepHelpers.h"

namespace eng {
class Sprite;
}  // namespace eng

namespace step {

struct BlenderRun {
    static constexpr float kRunTime = 6.0f;

    eng::Sprite* blender = nullptr;
    eng::Sprite* mixture = nullptr;
    ProgressGauge gauge;
    KeptSound* sound = nullptr;
    // The mixture's frames of pass 1, 2 and 3.
    std::function<std::vector<std::string>(int pass)> mixFrames;
    // The mixture's picture once mixed.
    std::string mixed;
    std::function<void()> done;
};

// Runs the blender (the scene has hidden what the mixing covers).
void runBlender(const BlenderRun& run);

}  // namespace step
