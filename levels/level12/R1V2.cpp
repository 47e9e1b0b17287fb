#include "levels/level12/R1V2.h"

#include "engine/Ref.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R1V2::createScene() { return sceneHoldingNew<R1V2>(); }

R1V2* R1V2::create() { return eng::createAutoreleased<R1V2>(); }

bool R1V2::init() {
    if (!eng::Layer::init()) return false;
    Pelvranoth::removePelvranothRewardListener();
    return true;
}

R1V2::~R1V2() { Pelvranoth::removePelvranothRewardListener(this); }
