/*
 * Builds the street, beach and park backdrops and applies the final stretch shared by the
 * backdrops. Each builder creates its pieces through helpers that record them in the Backdrop,
 * attaches endless actions, and names the front and back pieces; applyFinalScale later works from
 * those names alone. Wheels and other child sprites are not recorded, since they belong to their
 * parent.
 */
#include "levels/common/Backdrops.h"

#include <string>

#include "engine/Action.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace step {
namespace {

// Null in, null out, so a missing animation is never wrapped in a repeat.
eng::Action* forever(eng::Action* a) { return a ? eng::RepeatForever::create(a) : nullptr; }

// A sprite of the backdrop with scale mode `mode`, at a scaled position.
eng::Sprite* piece(Backdrop& b, eng::Node* layer, int mode, const char* file, float x, float y) {
    // Records the sprite only when it was made, so the list holds no null; callers still have to
    // test the returned pointer before using it.
    eng::Sprite* s = Gen.GetSprite(layer, mode, file, scaled(x, y));
    if (s) b.pieces.push_back(s);
    return s;
}

// A wheel: a child of its vehicle at an unscaled point.
eng::Sprite* wheel(eng::Node* vehicle, const char* file, float x, float y, int z = 0) {
    return Gen.GetSprite(vehicle, 0, file, eng::Vec2(x, y), z);
}

void spin(eng::Node* node, float seconds) {
    // One full turn takes `seconds`, so a smaller value spins faster.
    if (node) node->runAction(forever(eng::RotateBy::create(seconds, 360)));
}

// A cloud drifting by (dx, 0) and back, `seconds` each way.
void drift(eng::Node* node, float dx, float seconds) {
    if (!node) return;
    // The two moves cancel out, so the cloud does not wander over many rounds. The first beach
    // cloud goes from x -50 to 950 in 30 s and returns in another 30 s.
    node->runAction(forever(eng::Sequence::create(eng::MoveBy::create(seconds, scaled(dx, 0)),
                                                  eng::MoveBy::create(seconds, scaled(-dx, 0)))));
}

// A leaf rocking by `degrees` and back, 2 s each way, eased in and out.
void rock(eng::Node* node, float degrees) {
    if (!node) return;
    // Each half is eased on its own, so the leaf slows down at both ends of its swing. The second
    // turn undoes the first.
    node->runAction(forever(eng::Sequence::create(eng::EaseInOut::create(eng::RotateBy::create(2, degrees), 2),
                                                  eng::EaseInOut::create(eng::RotateBy::create(2, -degrees), 2))));
}

eng::SkeletonAnimation* skeleton(Backdrop& b, eng::Node* layer, const std::string& base, float x, float y) {
    // Both files share one base name: "girl1" loads girl1.json and girl1.atlas. A failed load
    // returns null, which walk() accepts.
    eng::SkeletonAnimation* s = eng::SkeletonAnimation::createWithJsonFile(base + ".json", base + ".atlas", 1.0f);
    if (!s) return nullptr;
    s->setPosition(scaled(x, y));
    s->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
    s->setAnimation(0, "Idle", true);
    layer->addChild(s);
    b.pieces.push_back(s);
    return s;
}

// A walker: to x `outX` in `seconds`, turns (mirrored x scale), back to x
// `backX` in `seconds`, turns back; its y stays where it was placed.
void walk(eng::Node* walker, float outX, float backX, float seconds) {
    if (!walker) return;
    // Read once, when the walk is set up, so the walker must already be placed. Both legs then
    // keep this height.
    const float y = walker->getPositionY();
    const float sx = SCALE_RATIO_X, sy = SCALE_RATIO_Y;
    constexpr float kTurn = 0.1f;
    // The turns set absolute scales, so x ends at -sx or sx however often the loop runs. The legs
    // have fixed times, not fixed speeds: girl1 first covers 871 units (671 to -200) in 12 s, then
    // 1200 units in each later 12 s leg.
    walker->runAction(forever(eng::Sequence::create(
        eng::MoveTo::create(seconds, eng::Vec2(outX * sx, y)), eng::ScaleTo::create(kTurn, -sx, sy),
        eng::MoveTo::create(seconds, eng::Vec2(backX * sx, y)), eng::ScaleTo::create(kTurn, sx, sy))));
}

}  // namespace

void Backdrop::applyFinalScale() const {
    // Entries can be null, because the street and beach builders store their back pieces
    // unchecked. The scale is set, not multiplied, so calling this twice gives the same result.
    for (eng::Node* n : backPieces)
        if (n) n->setScaleY(kBackScaleY);
    if (front) {
        front->setScaleY(kFrontScaleY);
        // A backdrop that leaves frontMovesTo unset, like the street, keeps its front where it was
        // built.
        if (frontMovesTo) front->setPosition(scaled(frontMovesTo->x, frontMovesTo->y));
    }
}

Backdrop buildStreetBackdrop(eng::Node* layer) {
    Backdrop b;
    if (!layer) return b;
    eng::Sprite* back = piece(b, layer, 2, "R1_bg_bck.png", 384, 512);

    eng::Sprite* bus = piece(b, layer, 1, "R1_bus.png", -600, 711);
    if (bus) {
        // The bus and the car share a 35 s cycle and take turns: the bus drives for 20 s and waits
        // 15, while the car waits 20 s and drives for 15. Changing one time without its
        // counterpart makes them drift out of step.
        bus->runAction(forever(eng::Sequence::create(eng::MoveTo::create(20, scaled(1300, 711)),
                                                     eng::Place::create(scaled(-600, 711)), eng::DelayTime::create(15))));
        spin(wheel(bus, "R1_bus_wheel.png", 55, 35), 3);
        spin(wheel(bus, "R1_bus_wheel.png", 321, 35), 3);
    }

    eng::Sprite* car = piece(b, layer, 1, "R1_car.png", -600, 710);
    if (car) {
        car->runAction(forever(eng::Sequence::create(eng::DelayTime::create(20), eng::MoveTo::create(15, scaled(1300, 710)),
                                                     eng::Place::create(scaled(-600, 710)))));
        spin(wheel(car, "R1_car_wheel.png", 280, 40), 2);
        spin(wheel(car, "R1_car_wheel.png", 64, 40), 2);
    }

    eng::Sprite* scooter = piece(b, layer, 1, "R1_scooter.png", 1300, 694);
    if (scooter) {
        scooter->setRotation(-5);
        // The scooter crosses the other way on its own 10 s loop, unrelated to the bus and car
        // cycle.
        scooter->runAction(forever(
            eng::Sequence::create(eng::MoveTo::create(10, scaled(-600, 694)), eng::Place::create(scaled(1300, 694)))));
        wheel(scooter, "R1_scooter_front_wheel.png", 23, 33, -1);
        spin(wheel(scooter, "R1_scooter_back_wheel.png", 150, 22, -1), 1);
    }

    eng::Sprite* middle = piece(b, layer, 2, "R1_bg_middle.png", 384, 512);
    b.front = piece(b, layer, 2, "R1_bg_frnt.png", 384, 512);
    b.backPieces = {back, middle};
    return b;
}

Backdrop buildBeachBackdrop(eng::Node* layer) {
    Backdrop b;
    if (!layer) return b;
    eng::Sprite* sky = piece(b, layer, 2, "R2_BG.png", 384, 512);
    drift(piece(b, layer, 2, "R2BgCloud_1.png", -50, 945), 1000, 30);
    drift(piece(b, layer, 2, "R2BgCloud_2.png", 850, 850), -1000, 25);
    drift(piece(b, layer, 2, "R2BgCloud_3.png", -50, 725), 1000, 20);

    // The 17 is added after scaling, so it is the same on every screen size. That is why both
    // water sprites are made directly and not through piece(), which scales the whole point.
    const eng::Vec2 water(384 * SCALE_RATIO_X, 512 * SCALE_RATIO_Y + 17);
    if (eng::Sprite* still = Gen.GetSprite(layer, 2, "R2BgWaterA_0.png", water)) b.pieces.push_back(still);

    if (eng::Sprite* fish = piece(b, layer, 2, "R2BgFish_1.png", -20, 500)) {
        // Two actions share the fish's position: the crossing changes only x and the bob only y,
        // both by relative moves. The crossing runs from -20 to 800 in 25 s, and Place then puts
        // the fish back at its start.
        fish->runAction(
            forever(eng::Sequence::create(eng::MoveBy::create(25, scaled(820, 0)), eng::Place::create(scaled(-20, 500)))));
        fish->runAction(forever(
            eng::Sequence::create(eng::MoveBy::create(1, scaled(0, 20)), eng::MoveBy::create(1, scaled(0, -20)))));
    }

    if (eng::Sprite* waves = Gen.GetSprite(layer, 2, "R2BgWaterA_1.png", water)) {
        b.pieces.push_back(waves);
        waves->setOpacity(200);
        waves->runAction(forever(frames(names("R2BgWaterA_%d.png", 1, 12), 0.1f)));
    }

    if (eng::Sprite* surfer = piece(b, layer, 2, "R2BgSurfer_2.png", 850, 575)) {
        Gen.GetSprite(surfer, 0, "R2BgSurfer_1.png", eng::Vec2(30, 35));
        // Slants slightly down, from y 575 to 550 over 15 s, before jumping back to the start.
        surfer->runAction(forever(
            eng::Sequence::create(eng::MoveTo::create(15, scaled(-50, 550)), eng::Place::create(scaled(850, 575)))));
    }

    if (eng::Sprite* flyer = piece(b, layer, 2, "R2BgBAnim_1.png", -20, 780)) {
        flyer->runAction(forever(frames(names("R2BgBAnim_%d.png", 1, 15), 0.1f)));
        // Mirrored at each end, so it faces the other way on the return leg; a full round takes 40
        // s.
        flyer->runAction(forever(eng::Sequence::create(eng::MoveTo::create(20, scaled(800, 780)), eng::FlipX::create(true),
                                                       eng::MoveTo::create(20, scaled(-20, 780)), eng::FlipX::create(false))));
    }

    if (eng::Sprite* leaf = piece(b, layer, 2, "R2BgLeaf_1.png", -20, 990)) {
        // The anchor is the point the leaf turns about, here near its left edge, and also the
        // point that sits at the given position. The second leaf mirrors this with 0.9 and the
        // opposite angle.
        leaf->setAnchorPoint(eng::Vec2(0.1f, 0.7f));
        rock(leaf, 5);
    }
    if (eng::Sprite* leaf = piece(b, layer, 2, "R2BgLeaf_2.png", 760, 965)) {
        leaf->setAnchorPoint(eng::Vec2(0.9f, 0.7f));
        rock(leaf, -5);
    }

    piece(b, layer, 2, "R2_Hut.png", 384, 512);
    b.front = piece(b, layer, 2, "R2Table.png", 384, 245);
    // Stored in design units; applyFinalScale does the scaling.
    b.frontMovesTo = eng::Vec2(384, 200);
    b.backPieces = {sky};
    return b;
}

Backdrop buildParkBackdrop(eng::Node* layer) {
    Backdrop b;
    if (!layer) return b;
    eng::SkeletonAnimation* view = skeleton(b, layer, "view", 0, 167);
    eng::SkeletonAnimation* boy2 = skeleton(b, layer, "boy2", 1000, 616);
    eng::SkeletonAnimation* boy1 = skeleton(b, layer, "boy 1", 10, 598);
    eng::SkeletonAnimation* girl1 = skeleton(b, layer, "girl1", 671, 569);
    // The walks start after skeleton() has placed the figures, since walk() takes its height from
    // the current position. The different times, 12, 15 and 18 s, keep the three from turning
    // together each round.
    walk(girl1, -200, 1000, 12);
    walk(boy1, 1200, -200, 15);
    walk(boy2, -200, 1000, 18);
    b.front = piece(b, layer, 2, "v3_front_table.png", 384, 246);
    b.frontMovesTo = eng::Vec2(384, 200);
    // Here the back piece is a skeleton, not a sprite; applyFinalScale treats both as plain nodes.
    if (view) b.backPieces = {view};
    return b;
}

}  // namespace step
