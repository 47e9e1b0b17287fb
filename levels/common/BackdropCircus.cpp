#include "levels/common/BackdropCircus.h"

#include <string>
#include <vector>

#include "engine/Action.h"
#include "frame/GameState.h"
#include "toolkit/GeneratorClass.h"

namespace {

constexpr int kScaleXY = 2;  // toolkit scale mode: (SCALE_RATIO_X, SCALE_RATIO_Y)
constexpr int kUnscaled = 0;
constexpr float kFlagFrameTime = 0.15f;
constexpr float kCarouselFrameTime = 0.13f;
constexpr int kAnimationFrames = 4;
constexpr float kTallScaleY = 1.3f;
constexpr float kFrontScaleY = 1.18f;
constexpr eng::Vec2 kFrontTableFinal{384, 200};

eng::Vec2 scaled(float x, float y) { return eng::Vec2(x * SCALE_RATIO_X, y * SCALE_RATIO_Y); }

// Frames prefix + 1..count + suffix, shown one after another forever.
void runFramesForever(eng::Node* node, const char* prefix, int count, const char* suffix, float frameTime) {
    if (!node) return;
    std::vector<std::string> frames;
    for (int i = 1; i <= count; ++i) frames.push_back(std::string(prefix) + std::to_string(i) + suffix);
    if (eng::Animation* animation = eng::Animation::create(frames, frameTime))
        node->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
}

}  // namespace

CircusBackdrop buildCircusBackdrop(eng::Node* layer) {
    CircusBackdrop b;
    if (!layer) return b;
    b.back = Gen.GetSprite(layer, kScaleXY, "v3_bg.png", scaled(384, 512));
    b.circus = Gen.GetSprite(layer, kScaleXY, "v3_circus.png", scaled(389, 763));
    b.flag = Gen.GetSprite(b.circus, kUnscaled, eng::Vec2(152, 197));
    runFramesForever(b.flag, "v3_flag_anim", kAnimationFrames, ".png", kFlagFrameTime);
    b.carousel = Gen.GetSprite(layer, kScaleXY, scaled(179, 776));
    runFramesForever(b.carousel, "v3_marry_anim", kAnimationFrames, ".png", kCarouselFrameTime);
    b.coaster = eng::SkeletonAnimation::createWithJsonFile("coster.json", "coster.atlas", 1.0f);
    if (b.coaster) {
        b.coaster->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
        b.coaster->setPosition(scaled(493, 659));
        layer->addChild(b.coaster);
        b.coaster->setAnimation(0, "Idle", true);
    }
    b.gate = Gen.GetSprite(layer, kScaleXY, "v3_circus_gate.png", scaled(384, 698));
    b.frontTable = Gen.GetSprite(layer, kScaleXY, "v3_front_table.png", scaled(384, 246));
    return b;
}

void finishCircusBackdrop(const CircusBackdrop& b) {
    if (b.back) b.back->setScaleY(kTallScaleY);
    if (b.frontTable) {
        b.frontTable->setScaleY(kFrontScaleY);
        b.frontTable->setPosition(scaled(kFrontTableFinal.x, kFrontTableFinal.y));
    }
}
