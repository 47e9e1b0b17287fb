#pragma once
// The egg crack of the mixing steps: the egg in hand, dropped over the bowl,
// is cracked on the bowl's rim and opened over it; the egg falls into the
// bowl and its shells appear on the table.
//
// From the drop (design points, scaled into the layer):
//   0.0  the egg moves to (560, 400) in 0.5 s and to (560, 450) in 0.2 s;
//   0.7  the crack: pour(true) (the raised bowl front over the egg),
//        "EggSound.mp3", the egg shows "com_egg_use_2.png"; it moves to
//        (560, 400) in 0.2 s, to (560, 450) in 0.2 s, to (376, 400) in 0.5 s;
//   1.6  it opens: opened(); the egg plays "com_egg_use_2.png" to
//        "com_egg_use_5.png" (0.2 s each) and hides; the egg's layer in the
//        bowl waits 0.8 s and grows to scale 1 in 0.2 s with "drop.mp3";
//   2.8  the shells show, then done() (the stage's completion).
// The egg keeps "com_egg_use_5.png": the scene gives it its first picture
// back when it is used again.
#include <functional>

namespace eng {
class Sprite;
}  // namespace eng

namespace step {

struct EggCrack {
    eng::Sprite* egg = nullptr;     // the egg in hand
    eng::Sprite* inBowl = nullptr;  // the egg's layer in the bowl (scale 0 until then)
    eng::Sprite* shells = nullptr;  // the shells on the table (hidden until then)
    std::function<void(bool)> pour;
    std::function<void()> opened;
    std::function<void()> done;
};

// Runs the crack on the egg in hand.
void crackEgg(const EggCrack& crack);

}  // namespace step
