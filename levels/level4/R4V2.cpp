/*
 * A bare layer wrapped in its own scene, which takes itself off the reward listeners when it is
 * destroyed.
 */
#include "levels/level4/R4V2.h"

#include "engine/Ref.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R4V2::createScene() { return sceneHoldingNew<R4V2>(); }

R4V2* R4V2::create() { return eng::createAutoreleased<R4V2>(); }

bool R4V2::init() {
    if (!eng::Layer::init()) return false;
    return true;
}

R4V2::~R4V2() { Pelvranoth::removePelvranothRewardListener(this); }
