#include "levels/level4/R4V1.h"

#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R4V1::createScene() { return sceneHoldingNew<R4V1>(); }

R4V1* R4V1::create() { return eng::createAutoreleased<R4V1>(); }

bool R4V1::init() {
    if (!eng::Layer::init()) return false;
    WHICHLEVEL_NO = 4;
    return true;
}

R4V1::~R4V1() { Pelvranoth::removePelvranothRewardListener(this); }
