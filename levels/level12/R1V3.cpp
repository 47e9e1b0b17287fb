#include "levels/level12/R1V3.h"

#include "engine/Ref.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R1V3::createScene() { return sceneHoldingNew<R1V3>(); }

R1V3* R1V3::create() { return eng::createAutoreleased<R1V3>(); }

bool R1V3::init() {
    if (!eng::Layer::init()) return false;
    return true;
}

R1V3::~R1V3() { Pelvranoth::removePelvranothRewardListener(this); }
