#include "levels/common/BackdropNightStreet.h"

#include <string>
#include <vector>

#include "engine/Action.h"
#include "frame/GameState.h"
#include "toolkit/GeneratorClass.h"

namespace {

constexpr int kScaleXY = 2;  // toolkit scale modes
constexpr int kScaleUniform = 1;
constexpr int kUnscaled = 0;
constexpr float kTallScaleY = 1.3f;
constexpr float kFrontScaleY = 1.18f;
constexpr eng::Vec2 kTableFinal{384, 200};

constexpr std::array<eng::Vec2, NightStreetBackdrop::kStarCount> kStarPlaces{{
    {30, 989}, {108, 954}, {183, 987}, {348, 980}, {504, 950}, {634, 990}, {718, 988}, {258, 945}, {471, 1002},
}};
constexpr int kStarsGrowingFirst = 4;  // stars 1..4 grow first, 5..9 shrink first
constexpr float kStarPulse = 0.5f;
constexpr float kStarGrow = 1.1f;
constexpr float kStarTurn = 0.5f;

constexpr float kBuildingFrameTime = 1.0f;
constexpr float kMoonRock = 3.0f;
constexpr float kMoonAngle = 5.0f;
constexpr float kStreetLightFrameTime = 0.5f;
constexpr float kCarDrive = 10.0f;
constexpr float kCarDistance = 1700.0f;
constexpr float kWheelTurn = 1.0f;

eng::Vec2 scaled(float x, float y) { return eng::Vec2(x * SCALE_RATIO_X, y * SCALE_RATIO_Y); }

void runFramesForever(eng::Node* node, const std::vector<std::string>& frames, float frameTime) {
    if (!node) return;
    if (eng::Animation* animation = eng::Animation::create(frames, frameTime))
        node->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
}

void turnForever(eng::Node* node, float seconds, float degrees) {
    if (node) node->runAction(eng::RepeatForever::create(eng::RotateBy::create(seconds, degrees)));
}

// A street light with its glow behind it (at its centre, z -1) blinking
// between two frames.
eng::Sprite* addStreetLight(eng::Node* layer, const char* lamp, eng::Vec2 at, const char* glow,
                            const std::vector<std::string>& glowFrames) {
    eng::Sprite* light = Gen.GetSprite(layer, kScaleXY, lamp, at);
    eng::Sprite* child = Gen.GetSprite(light, kUnscaled, glow, Gen.GetCenter(light), -1);
    runFramesForever(child, glowFrames, kStreetLightFrameTime);
    return light;
}

struct CarLook {
    const char* body;
    const char* wheel;
    eng::Vec2 wheels[2];
    eng::Vec2 lights[2];  // the first behind the body (z -1)
    bool lightsFlipped;
    float wheelDegrees;   // per turn
};

// A car that starts at `from` and drives by `distance` (design units, x)
// in 10 s, then jumps back, forever.
eng::Sprite* addCar(eng::Node* layer, const CarLook& look, eng::Vec2 from, float distance) {
    eng::Sprite* car = Gen.GetSprite(layer, kScaleXY, look.body, scaled(from.x, from.y));
    if (!car) return nullptr;
    for (const eng::Vec2& at : look.wheels)
        turnForever(Gen.GetSprite(car, kUnscaled, look.wheel, at), kWheelTurn, look.wheelDegrees);
    for (int i = 0; i < 2; ++i) {
        eng::Sprite* light = Gen.GetSprite(car, kUnscaled, "R5BgCarL.png", look.lights[i], i == 0 ? -1 : 0);
        if (light) light->setFlippedX(look.lightsFlipped);
    }
    car->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Place::create(scaled(from.x, from.y)),
                              eng::MoveBy::create(kCarDrive, eng::Vec2(distance * SCALE_RATIO_X, 0)))));
    return car;
}

}  // namespace

NightStreetBackdrop buildNightStreetBackdrop(eng::Node* layer) {
    NightStreetBackdrop b;
    if (!layer) return b;
    const float sr = SCALE_RATIO;
    b.sky = Gen.GetSprite(layer, kScaleXY, "R5_BG.png", scaled(384, 512));

    for (std::size_t i = 0; i < b.stars.size(); ++i) {
        eng::Sprite* star = Gen.GetSprite(layer, kScaleUniform, "R5BgStar.png", NightStreetBackdrop::kStarParking);
        b.stars[i] = star;
        if (!star) continue;
        star->setPosition(scaled(kStarPlaces[i].x, kStarPlaces[i].y));
        const bool growFirst = static_cast<int>(i) < kStarsGrowingFirst;
        const float firstScale = growFirst ? kStarGrow * sr : sr;
        const float secondScale = growFirst ? sr : kStarGrow * sr;
        star->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(kStarPulse, firstScale), eng::ScaleTo::create(kStarPulse, secondScale))));
        star->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::RotateBy::create(kStarTurn, 360),
                                                                         eng::RotateBy::create(kStarTurn, -360))));
    }

    b.buildingLights = Gen.GetSprite(layer, kScaleXY, "R5BgBLight1.png", scaled(384, 885));
    runFramesForever(b.buildingLights, {"R5BgBLight1.png", "R5BgBLight2.png"}, kBuildingFrameTime);

    b.moon = Gen.GetSprite(layer, kScaleXY, "R5BgMoon.png", scaled(690, 970));
    if (b.moon)
        b.moon->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::RotateBy::create(kMoonRock, kMoonAngle), eng::RotateBy::create(kMoonRock, -kMoonAngle))));

    b.streetLight1 = addStreetLight(layer, "R5BgSLight1.png", scaled(135, 750), "R5BgSLight3.png",
                                    {"R5BgSLight2.png", "R5BgSLight3.png"});

    const CarLook car2{"R5BgCarB2.png", "R5BgCarW2.png", {{50, 35}, {218, 35}}, {{320, 55}, {330, 50}}, true, 360};
    b.car2 = addCar(layer, car2, eng::Vec2(-500, 600), kCarDistance);
    const CarLook car1{"R5BgCarB1.png", "R5BgCarW1.png", {{295, 48}, {67, 48}}, {{-55, 70}, {-50, 75}}, false, -360};
    b.car1 = addCar(layer, car1, eng::Vec2(1300, 500), -kCarDistance);

    b.streetLight2 = addStreetLight(layer, "R5BgSLight11.png", scaled(715, 490), "R5BgSLight13.png",
                                    {"R5BgSLight13.png", "R5BgSLight12.png"});

    b.table = Gen.GetSprite(layer, kScaleXY, "R2Table.png", scaled(384, 245));
    return b;
}

void finishNightStreetBackdrop(const NightStreetBackdrop& b) {
    if (b.sky) b.sky->setScaleY(kTallScaleY);
    if (b.table) {
        b.table->setScaleY(kFrontScaleY);
        b.table->setPosition(scaled(kTableFinal.x, kTableFinal.y));
    }
}
