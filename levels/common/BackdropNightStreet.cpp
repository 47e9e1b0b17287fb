/*
 * Builds the night street from sprites and gives the moving ones endless actions. Small helpers
 * assemble the compound pieces, a lamp with its glow and a car with its wheels and lights, and
 * return just the parent, so the Backdrop lists the parents while the children move with them. A
 * piece that cannot be created is skipped and the rest is still built.
 */
#include "levels/common/BackdropNightStreet.h"

#include <array>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace step {
namespace {

constexpr int kScaleXY = 2;  // toolkit scale modes
constexpr int kScaleUniform = 1;
constexpr int kUnscaled = 0;

constexpr std::array<eng::Vec2, 9> kStarPlaces{{
    {30, 989}, {108, 954}, {183, 987}, {348, 980}, {504, 950}, {634, 990}, {718, 988}, {258, 945}, {471, 1002},
}};
// Compared with the zero-based index, so indexes 0 to 3 grow first and 4 to 8 shrink first.
constexpr std::size_t kStarsGrowingFirst = 4;  // stars 1..4 grow first, 5..9 shrink first
constexpr float kStarPulse = 0.5f;
constexpr float kStarGrow = 1.1f;
constexpr float kStarTurn = 0.5f;

constexpr float kBuildingFrameTime = 1.0f;
constexpr float kMoonRock = 3.0f;
constexpr float kMoonAngle = 5.0f;
constexpr float kGlowFrameTime = 0.5f;
constexpr float kCarDrive = 10.0f;
constexpr float kCarDistance = 1700.0f;
constexpr float kWheelTurn = 1.0f;

// Passes null through; together with the null check in run(), a missing animation just leaves its
// sprite still.
eng::Action* forever(eng::Action* a) { return a ? eng::RepeatForever::create(a) : nullptr; }

void run(eng::Node* node, eng::Action* action) {
    if (node && action) node->runAction(action);
}

// A street light with its glow behind it (at its centre, z -1), the glow
// blinking between two frames.
eng::Sprite* addStreetLight(eng::Node* layer, const char* lamp, eng::Vec2 at, const char* glow,
                            const std::vector<std::string>& glowFrames) {
    eng::Sprite* light = Gen.GetSprite(layer, kScaleXY, lamp, at);
    if (!light) return nullptr;
    // The glow is centred on the lamp, so the lamp has to exist first. As a child it needs no
    // scale of its own.
    run(Gen.GetSprite(light, kUnscaled, glow, Gen.GetCenter(light), -1), forever(frames(glowFrames, kGlowFrameTime)));
    return light;
}

// What differs between the two cars. Wheel and light points are in the body's own unscaled space,
// and the sign of wheelDegrees goes with the driving direction: 360 for the car moving right, -360
// for the one moving left.
struct CarLook {
    const char* body;
    const char* wheel;
    eng::Vec2 wheels[2];
    eng::Vec2 lights[2];  // the first behind the body (z -1)
    bool lightsFlipped;
    float wheelDegrees;  // a turn every second
};

// A car that jumps to `from` and drives by `distance` design units along x
// in 10 s, forever.
eng::Sprite* addCar(eng::Node* layer, const CarLook& look, eng::Vec2 from, float distance) {
    eng::Sprite* car = Gen.GetSprite(layer, kScaleXY, look.body, scaled(from.x, from.y));
    if (!car) return nullptr;
    // Wheels are children of the body and only need to turn; at one turn a second they make ten in
    // each 10 s crossing.
    for (const eng::Vec2& at : look.wheels)
        run(Gen.GetSprite(car, kUnscaled, look.wheel, at), forever(eng::RotateBy::create(kWheelTurn, look.wheelDegrees)));
    for (std::size_t i = 0; i < 2; ++i)
        if (eng::Sprite* light = Gen.GetSprite(car, kUnscaled, "R5BgCarL.png", look.lights[i], i == 0 ? -1 : 0))
            light->setFlippedX(look.lightsFlipped);
    // Each round starts with an absolute Place, so the relative move does not add up from one
    // round to the next. With from.x -500 and distance 1700 the car ends at 1200, then jumps back
    // to -500.
    run(car, forever(eng::Sequence::create(eng::Place::create(scaled(from.x, from.y)),
                                           eng::MoveBy::create(kCarDrive, scaled(distance, 0)))));
    return car;
}

}  // namespace

Backdrop buildNightStreetBackdrop(eng::Node* layer) {
    Backdrop b;
    if (!layer) return b;
    auto add = [&b](eng::Node* n) {
        if (n) b.pieces.push_back(n);
    };
    // ScaleTo sets absolute scales, so the star pulse has to include the ratio itself: it runs
    // between sr and 1.1 * sr.
    const float sr = SCALE_RATIO;

    eng::Sprite* sky = Gen.GetSprite(layer, kScaleXY, "R5_BG.png", scaled(384, 512));
    add(sky);

    for (std::size_t i = 0; i < kStarPlaces.size(); ++i) {
        eng::Sprite* star = Gen.GetSprite(layer, kScaleUniform, "R5BgStar.png", kStarParking);
        if (!star) continue;
        add(star);
        star->setPosition(scaled(kStarPlaces[i].x, kStarPlaces[i].y));
        // The two groups take the same two targets in opposite order, so one group grows while the
        // other shrinks.
        const bool growFirst = i < kStarsGrowingFirst;
        run(star, forever(eng::Sequence::create(eng::ScaleTo::create(kStarPulse, growFirst ? kStarGrow * sr : sr),
                                                eng::ScaleTo::create(kStarPulse, growFirst ? sr : kStarGrow * sr))));
        // Runs beside the pulse as a separate action. A full turn forward and one back take 1 s
        // and leave the angle where it began.
        run(star, forever(eng::Sequence::create(eng::RotateBy::create(kStarTurn, 360),
                                                eng::RotateBy::create(kStarTurn, -360))));
    }

    eng::Sprite* lights = Gen.GetSprite(layer, kScaleXY, "R5BgBLight1.png", scaled(384, 885));
    add(lights);
    run(lights, forever(frames({"R5BgBLight1.png", "R5BgBLight2.png"}, kBuildingFrameTime)));

    eng::Sprite* moon = Gen.GetSprite(layer, kScaleXY, "R5BgMoon.png", scaled(690, 970));
    add(moon);
    // Leans 5 degrees in 3 s and comes back in 3 s, so each 6 s round ends at the starting angle.
    run(moon, forever(eng::Sequence::create(eng::RotateBy::create(kMoonRock, kMoonAngle),
                                            eng::RotateBy::create(kMoonRock, -kMoonAngle))));

    add(addStreetLight(layer, "R5BgSLight1.png", scaled(135, 750), "R5BgSLight3.png",
                       {"R5BgSLight2.png", "R5BgSLight3.png"}));

    const CarLook car2{"R5BgCarB2.png", "R5BgCarW2.png", {{50, 35}, {218, 35}}, {{320, 55}, {330, 50}}, true, 360};
    add(addCar(layer, car2, eng::Vec2(-500, 600), kCarDistance));
    const CarLook car1{"R5BgCarB1.png", "R5BgCarW1.png", {{295, 48}, {67, 48}}, {{-55, 70}, {-50, 75}}, false, -360};
    // The negative distance drives this car left, from 1300 to -400, on a lower line than the
    // other one (500 against 600).
    add(addCar(layer, car1, eng::Vec2(1300, 500), -kCarDistance));

    add(addStreetLight(layer, "R5BgSLight11.png", scaled(715, 490), "R5BgSLight13.png",
                       {"R5BgSLight13.png", "R5BgSLight12.png"}));

    b.front = Gen.GetSprite(layer, kScaleXY, "R2Table.png", scaled(384, 245));
    add(b.front);
    // A design point that applyFinalScale scales later, so it is stored unscaled.
    b.frontMovesTo = eng::Vec2(384, 200);
    if (sky) b.backPieces = {sky};
    return b;
}

}  // namespace step
