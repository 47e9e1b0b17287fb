#include "levels/level5/R5V1.h"

#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R5V1::createScene() { return sceneHoldingNew<R5V1>(); }

R5V1* R5V1::create() { return eng::createAutoreleased<R5V1>(); }

bool R5V1::init() {
    if (!eng::Layer::init()) return false;
    WHICHLEVEL_NO = 5;
    return true;
}

R5V1::~R5V1() { Pelvranoth::removePelvranothRewardListener(this); }
