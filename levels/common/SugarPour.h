#pragma once
// The sugar pour of the mixing steps: the sugar spoon in hand, dropped over
// the bowl, is tilted and poured out, then taken away to the left.
//
// From the drop (design points, scaled into the layer):
//   0.0  the spoon moves to (239, 453) in 0.5 s and tilts to 60° in 0.2 s;
//   0.7  the pour: "PowderSound.mp3", pour(true) (the raised bowl front over
//        the spoon); the spoon plays "com_sugar_use_ani_1.png" to
//        "com_sugar_use_ani_4.png" (0.2 s each); its stream shows, plays
//        "com_sugar_eff_1.png" to "com_sugar_eff_3.png" (0.3 s each), waits
//        0.1 s and hides; the bowl's sugar waits 0.2 s, grows to scale 1 in
//        0.3 s and plays "com_sugar_in_bowl_1.png" to "com_sugar_in_bowl_3.png"
//        (0.2 s each);
//   1.8  the spoon tilts back in 0.2 s, moves by (-500, 0) in 0.5 s and
//        waits 0.5 s;
//   3.0  done() (the stage's completion).
#include <functional>

namespace eng {
class Sprite;
}  // namespace eng

namespace step {

struct SugarPour {
    eng::Sprite* spoon = nullptr;   // the spoon in hand
    eng::Sprite* stream = nullptr;  // its stream of sugar (hidden until the pour)
    eng::Sprite* inBowl = nullptr;  // the bowl's sugar layer (scale 0 until then)
    std::function<void(bool)> pour;
    std::function<void()> done;
};

// Runs the pour on the spoon in hand.
void pourSugar(const SugarPour& pour);

}  // namespace step
