#include "levels/level4/R4V3.h"

#include "engine/Ref.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R4V3::createScene() { return sceneHoldingNew<R4V3>(); }

R4V3* R4V3::create() { return eng::createAutoreleased<R4V3>(); }

bool R4V3::init() {
    if (!eng::Layer::init()) return false;
    return true;
}

R4V3::~R4V3() { Pelvranoth::removePelvranothRewardListener(this); }
