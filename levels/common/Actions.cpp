/*
 * Builds small composite actions and passes node changes on to the engine behind a null check.
 */
#include "levels/common/Actions.h"

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace step::act {

eng::Action* after(float seconds, eng::Action* action) {
    // No sequence is made for a zero or negative delay; a null action then comes back as null,
    // which run() ignores.
    if (seconds <= 0) return action;
    return seq(wait(seconds), action);
}

eng::Action* pulsing(float to, float half) {
    // One pulse lasts twice `half`: pulsing(1.2, 0.5) repeats every second. The return goes to the
    // absolute scale 1, whatever scale the node had before.
    return eng::RepeatForever::create(seq(scaleTo(half, to), scaleTo(half, 1)));
}

void run(eng::Node* node, eng::Action* action) {
    if (node && action) node->runAction(action);
}

void show(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void place(eng::Node* node, eng::Vec2 position) {
    if (node) node->setPosition(position);
}

void texture(eng::Sprite* sprite, const std::string& file) {
    if (sprite) sprite->setTexture(file);
}

void setOpacityOf(eng::Node* node, int opacity) {
    if (node) node->setOpacity(opacity);
}

eng::Vec2 positionOf(const eng::Node* node) { return node ? node->getPosition() : eng::Vec2::ZERO; }

int opacityOf(const eng::Node* node) { return node ? node->getOpacity() : -1; }

}  // namespace step::act
