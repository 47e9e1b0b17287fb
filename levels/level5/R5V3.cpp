#include "levels/level5/R5V3.h"

#include "engine/Ref.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R5V3::createScene() { return sceneHoldingNew<R5V3>(); }

R5V3* R5V3::create() { return eng::createAutoreleased<R5V3>(); }

bool R5V3::init() {
    if (!eng::Layer::init()) return false;
    return true;
}

R5V3::~R5V3() { Pelvranoth::removePelvranothRewardListener(this); }
