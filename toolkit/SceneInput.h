#pragma once
// The listener registration every scene layer makes at set-up: a keyboard
// listener whose key-released event goes to the layer's handler, and a
// one-by-one touch listener that swallows touches and is bound to the
// layer's three touch handlers, both with the layer's scene-graph priority.
#include "engine/Events.h"

namespace scene_input {

// What a touch the system takes away (cancelled) does.
enum class Cancelled {
    Ignored,       // nothing reaches the layer
    EndsTheTouch,  // it reaches the layer's touch-ended handler, like a release
};

template <class L>
void listenToTouches(L* layer, Cancelled cancelled = Cancelled::Ignored) {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    if (!listener) return;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [layer](eng::Touch* t, eng::Event* e) { return layer->onTouchBegan(t, e); };
    listener->onTouchMoved = [layer](eng::Touch* t, eng::Event* e) { layer->onTouchMoved(t, e); };
    listener->onTouchEnded = [layer](eng::Touch* t, eng::Event* e) { layer->onTouchEnded(t, e); };
    if (cancelled == Cancelled::EndsTheTouch)
        listener->onTouchCancelled = [layer](eng::Touch* t, eng::Event* e) { layer->onTouchEnded(t, e); };
    eng::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, layer);
}

template <class L>
void listenToKeys(L* layer) {
    auto* listener = eng::EventListenerKeyboard::create();
    if (!listener) return;
    listener->onKeyReleased = [layer](eng::KeyCode key, eng::Event* e) { layer->onKeyReleased(key, e); };
    eng::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, layer);
}

}  // namespace scene_input
