#pragma once
// The finale: serving and eating the product.
#include "engine/Scene.h"

class Eat_View : public eng::Layer {
public:
    static eng::Scene* createScene();
    static Eat_View* create();
    bool init() override;

    Eat_View() = default;

protected:
    ~Eat_View() override;
};
