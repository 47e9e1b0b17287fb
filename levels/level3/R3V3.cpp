#include "levels/level3/R3V3.h"

#include "engine/Ref.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R3V3::createScene() { return sceneHoldingNew<R3V3>(); }

R3V3* R3V3::create() { return eng::createAutoreleased<R3V3>(); }

bool R3V3::init() {
    if (!eng::Layer::init()) return false;
    return true;
}

R3V3::~R3V3() { Pelvranoth::removePelvranothRewardListener(this); }
