/*
 * Plays the pour as one timed sequence on the spoon, which midway starts separate animations on
 * the stream and the bowl's sugar.
 */
#include "levels/common/SugarPour.h"

#include "engine/Sprite.h"
#include "levels/common/Actions.h"

namespace step {

void pourSugar(const SugarPour& p) {
    using namespace act;
    // The callbacks hold a copy of p, since they run after this function has returned.
    run(p.spoon, seq(moveTo(0.5f, at(239, 453)), rotateTo(0.2f, 60), call([p] {
                         playEffect("PowderSound.mp3");
                         if (p.pour) p.pour(true);
                         run(p.spoon, frames(names("com_sugar_use_ani_%d.png", 1, 4), 0.2f));
                         run(p.stream,
                             seq(showing(), frames(names("com_sugar_eff_%d.png", 1, 3), 0.3f), wait(0.1f), hiding()));
                         // The longest of the three animations, 0.2 + 0.3 + 3 x 0.2 = 1.1 s, which
                         // sets the spoon's 1.1 s wait.
                         run(p.inBowl,
                             seq(wait(0.2f), scaleTo(0.3f, 1), frames(names("com_sugar_in_bowl_%d.png", 1, 3), 0.2f)));
                     }),
                     wait(1.1f), rotateTo(0.2f, 0), moveBy(0.5f, at(-500, 0)), wait(0.5f), call([p] {
                         if (p.done) p.done();
                     })));
}

}  // namespace step
