#pragma once
// Creation helpers shared by the scene classes.
#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

// A new engine scene holding the layer that `make` returns; when the layer
// cannot be made the scene is returned without it.
template <class Make>
eng::Scene* sceneHoldingMade(Make make) {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (auto* layer = make()) scene->addChild(layer);
    return scene;
}

// A new engine scene holding one new layer of class L made by L::create().
template <class L>
eng::Scene* sceneHoldingNew() {
    return sceneHoldingMade([] { return L::create(); });
}

// Replaces the running scene by `scene` through a fade of `seconds`; a null
// scene changes nothing.
inline void replaceWithFade(float seconds, eng::Scene* scene) {
    if (!scene) return;
    if (eng::TransitionFade* fade = eng::TransitionFade::create(seconds, scene))
        eng::Director::getInstance()->replaceScene(fade);
}
