/*
 * Assembles the gauge under its back sprite, which carries the bar and the star as children, so
 * moving the back moves all three.
 */
#include "levels/common/ProgressGauge.h"

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace step {

void ProgressGauge::build(eng::Node* layer, eng::Vec2 at) {
    back = Gen.GetSprite(layer, 1, "com_prgrs_bck.png", scaled(at.x, at.y));
    // Without the back, neither the bar nor the star is built.
    if (!back) return;
    if (eng::Sprite* fill = eng::Sprite::create("com_prgrs_frnt.png")) {
        bar = eng::ProgressTimer::create(fill);
        if (bar) {
            bar->setType(eng::ProgressTimer::Type::BAR);
            bar->setMidpoint(eng::Vec2(0, 0));
            bar->setBarChangeRate(eng::Vec2(1, 0));
            bar->setPercentage(0);
            bar->setPosition(Gen.GetCenter(back));
            back->addChild(bar);
        }
    }
    star = Gen.GetSprite(back, 0, "com_prgrs_star.png", eng::Vec2(404, 64));
    if (star) {
        // Scaling works around the anchor, so the star grows mostly to the left of its position.
        star->setAnchorPoint(eng::Vec2(0.9f, 0.5f));
        star->setScale(0);
    }
}

}  // namespace step
