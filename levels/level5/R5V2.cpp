/*
 * Builds a layer without content of its own and, when destroyed, withdraws it as reward listener
 * before the object is gone.
 */
#include "levels/level5/R5V2.h"

#include "engine/Ref.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R5V2::createScene() { return sceneHoldingNew<R5V2>(); }

R5V2* R5V2::create() { return eng::createAutoreleased<R5V2>(); }

bool R5V2::init() {
    if (!eng::Layer::init()) return false;
    return true;
}

R5V2::~R5V2() { Pelvranoth::removePelvranothRewardListener(this); }
