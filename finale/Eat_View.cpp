#include "finale/Eat_View.h"

#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"

eng::Scene* Eat_View::createScene() { return sceneHoldingNew<Eat_View>(); }

Eat_View* Eat_View::create() { return eng::createAutoreleased<Eat_View>(); }

bool Eat_View::init() {
    if (!eng::Layer::init()) return false;
    SET_FOURTH_VIEW_PART = 1;
    Pelvranoth::removePelvranothRewardListener();
    return true;
}

Eat_View::~Eat_View() = default;
