#include "levels/level3/R3V1.h"

#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R3V1::createScene() { return sceneHoldingNew<R3V1>(); }

R3V1* R3V1::create() { return eng::createAutoreleased<R3V1>(); }

bool R3V1::init() {
    if (!eng::Layer::init()) return false;
    WHICHLEVEL_NO = 3;
    return true;
}

R3V1::~R3V1() { Pelvranoth::removePelvranothRewardListener(this); }
