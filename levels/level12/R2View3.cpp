#include "levels/level12/R2View3.h"

#include "engine/Ref.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R2View3::createScene() { return sceneHoldingNew<R2View3>(); }

R2View3* R2View3::create() { return eng::createAutoreleased<R2View3>(); }

bool R2View3::init() {
    if (!eng::Layer::init()) return false;
    return true;
}

R2View3::~R2View3() { Pelvranoth::removePelvranothRewardListener(this); }
