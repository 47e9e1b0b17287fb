/*
 * Wraps engine calls for the step scenes: points are scaled by the two SCALE_RATIO factors, sounds
 * take their volume from MUSIC when they start, and hit tests answer false for null nodes.
 * withSound() builds on playing(), which builds on playEffect(), so a sound placed in a sequence
 * starts only when the sequence reaches it.
 */
#include "levels/common/StepHelpers.h"

#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Node.h"
#include "frame/GameState.h"

namespace step {

// Both ends count: 2 to 5 gives four names, and a first above last gives an empty list.
std::vector<std::string> names(const char* pattern, int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back(name(pattern, i));
    return out;
}

std::vector<std::string> names(const char* pattern, int fixed, int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back(name(pattern, fixed, i));
    return out;
}

eng::Vec2 scaled(float x, float y) { return eng::Vec2(x * SCALE_RATIO_X, y * SCALE_RATIO_Y); }

float meanRatio() { return (SCALE_RATIO_X + SCALE_RATIO_Y) * 0.5f; }

eng::Vec2 positionIn(const eng::Node* node, const eng::Node* space) {
    if (!node) return eng::Vec2::ZERO;
    const eng::Node* parent = node->getParent();
    // A direct child, a node without a parent or a null space needs no conversion; otherwise the
    // position goes through world space.
    if (!space || parent == space || !parent) return node->getPosition();
    return space->convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
}

bool boxContains(const eng::Node* node, eng::Vec2 point) {
    return node && node->getBoundingBox().containsPoint(point);
}

bool boxesMeet(const eng::Node* a, const eng::Node* b) {
    return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

bool worldPointHits(const eng::Node* space, const eng::Node* node, eng::Vec2 world) {
    if (!space || !node) return false;
    bool ok = false;
    // At scale 0 the transform has no inverse, so the conversion below would have no meaningful
    // result.
    space->getWorldToNodeTransform(&ok);
    if (!ok) return false;
    return boxContains(node, space->convertToNodeSpace(world));
}

int playEffect(const std::string& file) {
    return eng::AudioEngine::play2d(file, false, static_cast<float>(MUSIC));
}

eng::Action* playing(const std::string& file) {
    return eng::CallFunc::create([file] { playEffect(file); });
}

eng::Action* withSound(const std::string& file, eng::Action* action) {
    return eng::Spawn::create(playing(file), action);
}

void KeptSound::play(const std::string& file, bool loop) {
    id_ = eng::AudioEngine::play2d(file, loop, static_cast<float>(MUSIC));
}

void KeptSound::stop() {
    if (id_ != -1) eng::AudioEngine::stop(id_);
    // Resetting the id makes a second stop() do nothing.
    id_ = -1;
}

eng::ActionInterval* frames(const std::vector<std::string>& frameFiles, float delay, unsigned loops) {
    eng::Animation* animation = eng::Animation::create(frameFiles, delay, loops);
    if (!animation) return nullptr;
    return eng::Animate::create(animation);
}

}  // namespace step
