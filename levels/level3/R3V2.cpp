#include "levels/level3/R3V2.h"

#include "engine/Ref.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R3V2::createScene() { return sceneHoldingNew<R3V2>(); }

R3V2* R3V2::create() { return eng::createAutoreleased<R3V2>(); }

bool R3V2::init() {
    if (!eng::Layer::init()) return false;
    return true;
}

R3V2::~R3V2() { Pelvranoth::removePelvranothRewardListener(this); }
