#include "levels/level12/R1V1.h"

#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* R1V1::createScene() { return sceneHoldingNew<R1V1>(); }

R1V1* R1V1::create() { return eng::createAutoreleased<R1V1>(); }

bool R1V1::init() {
    if (!eng::Layer::init()) return false;
    Pelvranoth::removePelvranothRewardListener();
    routeCode = LEVEL_NO;
    // During level 4's detour the level recorded stays level 4's, so the
    // between-levels scene after level 4 goes on to level 5.
    if (SET_FOURTH_VIEW_PART != 2) WHICHLEVEL_NO = 1;
    return true;
}

R1V1::~R1V1() { Pelvranoth::removePelvranothRewardListener(this); }
