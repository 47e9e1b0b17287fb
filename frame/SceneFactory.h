#pragma once
// Creation helpers shared by the scene classes.
#include "engine/Ref.h"
#include "engine/Scene.h"

// A new engine scene holding one new layer of class L made by L::create();
// when the layer cannot be made the scene is returned without it.
template <class L>
eng::Scene* sceneHoldingNew() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (L* layer = L::create()) scene->addChild(layer);
    return scene;
}
