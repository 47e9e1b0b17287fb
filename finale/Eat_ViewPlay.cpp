// What the player does in the finale once it has opened: the handlers bound
// at set-up. Until a mode is chosen the touch-began handler only records the
// touch and claims it, so neither the top bar nor the product reacts; the
// mode buttons answer through `event`.
//
// The mode choice, the bites, the serving drag, the finishes with the
// Good-Job popup's buttons, the recipe card and the back key are built on
// these handlers; the set-up leaves every node and flag they need in place
// (Eat_View.h).
#include "engine/Director.h"
#include "engine/Events.h"
#include "finale/Eat_View.h"

bool Eat_View::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    if (touch) lastTouch_ = convertToNodeSpace(touch->getLocation());
    // Before a mode is chosen nothing else reacts: neither the top bar nor
    // the product.
    return true;
}

void Eat_View::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    if (touch) lastTouch_ = convertToNodeSpace(touch->getLocation());
}

void Eat_View::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    if (touch) lastTouch_ = convertToNodeSpace(touch->getLocation());
}

void Eat_View::onKeyReleased(eng::KeyCode /*key*/, eng::Event* /*event*/) {}

void Eat_View::event(eng::Ref* /*sender*/, eng::ui::Widget::TouchEventType /*type*/) {}

void Eat_View::show_ind(float /*dt*/) {}

void Eat_View::show_recipe() {}

void Eat_View::remove_recipe() {}

void Eat_View::drawTexture() {}

void Eat_View::TouchDisable() { eng::EventDispatcher::instance().setEnabled(false); }

void Eat_View::TouchEnable() { eng::EventDispatcher::instance().setEnabled(true); }
