/*
 * Drives the mixing animation as one action sequence on the blender, with the gauge bar and the
 * picture frames running beside it. The first pass starts directly; the sequence starts the later
 * passes, then the end-of-run changes and finally the done callback. Nothing ties these clocks
 * together, so their durations have to agree.
 */
#include "levels/common/BlenderRun.h"

#include "engine/Action.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "levels/common/Actions.h"

namespace step {
namespace {

// Five points at 0.4 s make a 2 s pass, and three passes fill the 6 s of kRunTime; changing one
// alone puts the bar out of step.
constexpr eng::Vec2 kPath[] = {{490, 523}, {394, 542}, {311, 513}, {381, 505}, {383, 512}};
constexpr float kPointTime = 0.4f;
constexpr int kPasses = 3;

// One pass: the mixture's frames three times, the blender's ten times.
void mixPass(const BlenderRun& r, int pass) {
    using namespace act;
    if (r.mixFrames) run(r.mixture, eng::Repeat::create(frames(r.mixFrames(pass), 0.2f), 3));
    run(r.blender, eng::Repeat::create(frames(names("com_blender_used_%d.png", 2, 3), 0.1f), 10));
}

void endOfRun(const BlenderRun& r) {
    using namespace act;
    run(r.gauge.star, backOut(scaleTo(0.4f, 1)));
    run(r.gauge.back, seq(wait(0.5f), withSound("exit_sfx.mp3", backIn(moveTo(0.5f, at(ProgressGauge::kParked))))));
    texture(r.mixture, r.mixed);
    if (r.sound) r.sound->stop();
    texture(r.blender, "com_blender_used.png");
}

}  // namespace

void runBlender(const BlenderRun& r) {
    using namespace act;
    if (r.sound) r.sound->play("blender_snd.mp3", true);
    run(r.gauge.bar, eng::ProgressTo::create(BlenderRun::kRunTime, 100));
    mixPass(r, 1);
    std::vector<eng::Action*> steps;
    for (int pass = 1; pass <= kPasses; ++pass) {
        // The callbacks hold copies of r because they fire after runBlender has returned; the
        // object behind r.sound must still be alive then.
        if (pass > 1) steps.push_back(call([r, pass] { mixPass(r, pass); }));
        for (eng::Vec2 p : kPath) steps.push_back(moveTo(kPointTime, at(p)));
    }
    steps.push_back(wait(0.2f));
    steps.push_back(call([r] { endOfRun(r); }));
    steps.push_back(wait(0.5f));
    steps.push_back(moveBy(0.5f, at(0, 100)));
    steps.push_back(withSound("exit_sfx.mp3", moveBy(0.5f, at(500, 0))));
    steps.push_back(call([r] {
        if (r.done) r.done();
    }));
    run(r.blender, eng::Sequence::createWithVector(steps));
}

}  // namespace step
