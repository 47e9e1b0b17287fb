/*
 * Builds sprites, animates nodes with scale pulses and hint hands, and swaps the running scene.
 * The sprite factories all end in makeSprite, which adds the new sprite to its parent through
 * attach before setting anything else on it. The hint hands start from such a sprite and loop a
 * cycle through hintSequence, and ClearInstruction finds them again by tag. The router stands
 * apart: it reads LEVEL_NO, so a caller must set that first, and it may write LEVEL.
 */
#include "toolkit/GeneratorClass.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "frame/GameState.h"
#include "toolkit/RouteTable.h"

// Constructed during this file's dynamic initialisation, so the constructor of a global in another
// file must not use it: the order between files is not fixed.
GeneratorClass& Gen = *new GeneratorClass();

namespace {

constexpr float kPressTime = 0.2f;
constexpr float kPressGrow = 0.1f;
constexpr float kDragHintMove = 0.8f;
constexpr float kDragHintWait = 0.3f;
constexpr float kTapHintScaleTime = 0.3f;
constexpr float kTapHintGrow = 1.1f;
constexpr float kTapHintWait = 0.2f;
constexpr float kAttentionWait = 0.2f;

void applyScaleMode(eng::Node* node, int mode) {
    if (mode == 2) {
        node->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
    } else if (mode == 1) {
        node->setScale(SCALE_RATIO);
    }
}

// Returns null if either pointer is null, so makeSprite needs one check for a failed create. A
// null `z` picks the addChild overload that takes no order, which keeps "not given" distinct from
// 0.
eng::Sprite* attach(eng::Node* parent, eng::Sprite* sprite, const int* z) {
    if (!parent || !sprite) return nullptr;
    if (z)
        parent->addChild(sprite, *z);
    else
        parent->addChild(sprite);
    return sprite;
}

// The pointer parameters mark optional values: null means "leave alone", so a z or an opacity of 0
// can still be asked for.
eng::Sprite* makeSprite(eng::Node* parent, const std::string* file, int mode, const eng::Vec2* position,
                        const int* z, const int* opacity) {
    // Checked before the create, so no sprite is made that would have no owner.
    if (!parent) return nullptr;
    eng::Sprite* sprite = file ? eng::Sprite::create(*file) : eng::Sprite::create();
    if (!attach(parent, sprite, z)) return nullptr;
    if (position) sprite->setPosition(*position);
    if (opacity) sprite->setOpacity(*opacity);
    applyScaleMode(sprite, mode);
    return sprite;
}

// Five consecutive blocks of `kLongRepeat` repetitions of the cycle that
// `makeCycle` builds (a fresh action per block), after `delay`.
template <class MakeCycle>
eng::Action* hintSequence(float delay, MakeCycle makeCycle) {
    // Six steps run in order: the delay once, then the five blocks. The delay sits outside the
    // repeats, so it is not waited again between cycles. A drag cycle lasts 0.8 + 0.3 = 1.1 s, so
    // one block alone runs for about 30 hours.
    std::vector<eng::Action*> steps;
    steps.push_back(eng::DelayTime::create(delay));
    for (int i = 0; i < GeneratorClass::kHintBlocks; ++i)
        steps.push_back(eng::Repeat::create(makeCycle(), GeneratorClass::kLongRepeat));
    return eng::Sequence::createWithVector(steps);
}

}  // namespace

// ---- sprite factories ---------------------------------------------------------

eng::Sprite* GeneratorClass::GetSprite(eng::Node* parent) {
    return makeSprite(parent, nullptr, 0, nullptr, nullptr, nullptr);
}

eng::Sprite* GeneratorClass::GetSprite(eng::Node* parent, int mode, eng::Vec2 position) {
    return makeSprite(parent, nullptr, mode, &position, nullptr, nullptr);
}

eng::Sprite* GeneratorClass::GetSprite(eng::Node* parent, int mode, eng::Vec2 position, int z) {
    return makeSprite(parent, nullptr, mode, &position, &z, nullptr);
}

eng::Sprite* GeneratorClass::GetSprite(eng::Node* parent, int mode, const std::string& file, eng::Vec2 position) {
    return makeSprite(parent, &file, mode, &position, nullptr, nullptr);
}

eng::Sprite* GeneratorClass::GetSprite(eng::Node* parent, int mode, const std::string& file, eng::Vec2 position,
                                       int z) {
    return makeSprite(parent, &file, mode, &position, &z, nullptr);
}

eng::Sprite* GeneratorClass::GetSprite(eng::Node* parent, int mode, const std::string& file, eng::Vec2 position,
                                       int z, int opacity) {
    return makeSprite(parent, &file, mode, &position, &z, &opacity);
}

eng::Sprite* GeneratorClass::GetSprite(eng::Node* parent, int mode, char const* file, eng::Vec2 position) {
    // A null name becomes an empty one here, because building a std::string from a null pointer is
    // undefined behaviour.
    return GetSprite(parent, mode, std::string(file ? file : ""), position);
}

eng::Sprite* GeneratorClass::GetSprite(eng::Node* parent, int mode, char const* file, eng::Vec2 position, int z) {
    return GetSprite(parent, mode, std::string(file ? file : ""), position, z);
}

eng::Sprite* GeneratorClass::GetSprite(eng::Node* parent, int mode, char const* file, eng::Vec2 position, int z,
                                       int opacity) {
    return GetSprite(parent, mode, std::string(file ? file : ""), position, z, opacity);
}

eng::Vec2 GeneratorClass::GetCenter(eng::Node* node) {
    if (!node) return eng::Vec2::ZERO;
    const eng::Size& s = node->getContentSize();
    return eng::Vec2(s.width / 2, s.height / 2);
}

// ---- pulses -------------------------------------------------------------------------

void GeneratorClass::PressButton(eng::Node* node, float s) {
    if (!node) return;
    // Without this, an earlier pulse would go on driving the scale against the new one. It also
    // ends the node's other actions, such as a move or the attention pulse. The targets are
    // absolute, so quick repeated presses don't make the node grow step by step.
    node->stopAllActions();
    node->runAction(eng::Sequence::create(eng::ScaleTo::create(kPressTime, SCALE_RATIO * (s + kPressGrow)),
                                          eng::ScaleTo::create(kPressTime, SCALE_RATIO * s)));
}

void GeneratorClass::PressButtonC(eng::Node* node, float s) {
    if (!node) return;
    node->stopAllActions();
    node->runAction(eng::Sequence::create(eng::ScaleTo::create(kPressTime, s + kPressGrow),
                                          eng::ScaleTo::create(kPressTime, s)));
}

void GeneratorClass::PressButton(eng::Node* node, float s, float delay) {
    if (!node) return;
    // The wait belongs to the cycle, so it adds to `delay`: with a delay of 1 s the first growth
    // starts at 1.2 s, and each later one 0.6 s after the last. Nothing is stopped first, so a
    // second call adds a second pulse to the same node.
    auto* pulse = eng::Sequence::create(eng::DelayTime::create(kAttentionWait),
                                        eng::ScaleTo::create(kPressTime, SCALE_RATIO * (s + kPressGrow)),
                                        eng::ScaleTo::create(kPressTime, SCALE_RATIO * s));
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Repeat::create(pulse, kLongRepeat)));
}

// ---- hint hands -------------------------------------------------------------------

eng::Sprite* GeneratorClass::SetMoveInstruction(eng::Node* parent, eng::Vec2 from, eng::Vec2 to, float delay) {
    eng::Sprite* hand = GetSprite(parent, 2, kHintHandImage, kHintHandParking, kHintHandZ);
    if (!hand) return nullptr;
    // Each call adds another hand with the same tag, so two calls on one parent need two
    // ClearInstruction calls.
    hand->setTag(kHintHandTag);
    hand->setAnchorPoint(kDragHintAnchor);
    hand->stopAllActions();
    // Placing the hand is the first step of the cycle, which keeps it parked during the delay and
    // makes it jump back to `from` instead of sliding.
    hand->runAction(hintSequence(delay, [from, to] {
        return eng::Sequence::create(eng::Place::create(from), eng::MoveTo::create(kDragHintMove, to),
                                     eng::DelayTime::create(kDragHintWait));
    }));
    return hand;
}

eng::Sprite* GeneratorClass::SetScaleInstruction(eng::Node* parent, eng::Vec2 at, float delay) {
    eng::Sprite* hand = GetSprite(parent, 2, kHintHandImage, kHintHandParking, kHintHandZ);
    if (!hand) return nullptr;
    hand->setTag(kHintHandTag);
    hand->setAnchorPoint(kTapHintAnchor);
    hand->stopAllActions();
    hand->runAction(hintSequence(delay, [at] {
        // The shrink ends on the scale that mode 2 gave the hand, so every cycle starts alike.
        // With SCALE_RATIO_X at 0.5 the width scale goes to 0.55 and back. One cycle lasts 0.8 s.
        return eng::Sequence::create(
            eng::Place::create(at),
            eng::ScaleTo::create(kTapHintScaleTime, kTapHintGrow * SCALE_RATIO_X, kTapHintGrow * SCALE_RATIO_Y),
            eng::ScaleTo::create(kTapHintScaleTime, SCALE_RATIO_X, SCALE_RATIO_Y),
            eng::DelayTime::create(kTapHintWait));
    }));
    return hand;
}

void GeneratorClass::ClearInstruction(eng::Node* parent) {
    if (!parent) return;
    // The match is by tag alone, so no other child of a parent with hints should carry this tag.
    parent->removeChildByTag(kHintHandTag, true);
}

// ---- the screen router ----------------------------------------------------------

void GeneratorClass::replaceScreen() {
    const RouteEntry* route = routeFor(LEVEL_NO);
    if (!route) return;
    // Written before the scene is created, so a factory that reads LEVEL sees the new value. Code
    // 7, for example, sets LEVEL to 2 and then creates R2View2. The write stays even if a later
    // step returns early.
    if (route->level != 0) LEVEL = route->level;
    eng::Scene* scene = route->createScene();
    if (!scene) return;
    eng::TransitionFade* fade = eng::TransitionFade::create(route->fade, scene);
    if (!fade) return;
    // The director gets the fade, which carries the new scene. Each return above leaves the
    // running scene in place.
    eng::Director::getInstance()->replaceScene(fade);
}
