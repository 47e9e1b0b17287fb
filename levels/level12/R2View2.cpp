#include "levels/level12/R2View2.h"

#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R2View2::createScene() { return sceneHoldingNew<R2View2>(); }

R2View2* R2View2::create() { return eng::createAutoreleased<R2View2>(); }

bool R2View2::init() {
    if (!eng::Layer::init()) return false;
    WHICHLEVEL_NO = 2;
    return true;
}

R2View2::~R2View2() { Pelvranoth::removePelvranothRewardListener(this); }
