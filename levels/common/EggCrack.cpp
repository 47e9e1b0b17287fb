/*
 * Runs the egg crack as one action sequence on the egg; its callbacks report to the scene and
 * start the follow-up sequences of the egg, the bowl layer and the shells.
 */
#include "levels/common/EggCrack.h"

#include "engine/Sprite.h"
#include "levels/common/Actions.h"

namespace step {

void crackEgg(const EggCrack& c) {
    using namespace act;
    // The callbacks copy the spec, since they run after this function has returned.
    run(c.egg, seq(moveTo(0.5f, at(560, 400)), moveTo(0.2f, at(560, 450)), call([c] {
                       if (c.pour) c.pour(true);
                       playEffect("EggSound.mp3");
                       texture(c.egg, "com_egg_use_2.png");
                   }),
                   moveTo(0.2f, at(560, 400)), moveTo(0.2f, at(560, 450)), moveTo(0.5f, at(376, 400)), call([c] {
                       if (c.opened) c.opened();
                       run(c.egg, seq(frames(names("com_egg_use_%d.png", 2, 5), 0.2f), hiding()));
                       // The egg's four frames at 0.2 s last 0.8 s, the same time this layer waits
                       // before it grows.
                       run(c.inBowl, seq(wait(0.8f), withSound("drop.mp3", scaleTo(0.2f, 1))));
                       run(c.shells, seq(wait(1.2f), showing(), call([c] {
                                             if (c.done) c.done();
                                         })));
                   })));
}

}  // namespace step
