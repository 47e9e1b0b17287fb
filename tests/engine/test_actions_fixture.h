#pragma once
// Shared set-up of the action tests: a running scene and a frame ticker.
#include <gtest/gtest.h>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace action_test {

inline constexpr float kDt = 1.0f / 60;

class ActionsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
        eng::Director::getInstance()->mainLoop(kDt);  // the scene enters
        ASSERT_TRUE(scene_->isRunning());
        ticks_ = 0;
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }

    // A node attached to the running scene.
    template <class T = eng::Node>
    T* add(T* node) {
        scene_->addChild(node);
        return node;
    }
    eng::Node* addNode(eng::Vec2 at = {}) {
        eng::Node* n = add(eng::Node::create());
        n->setPosition(at);
        return n;
    }

    // One frame of the director (actions, timers, scene changes, pool).
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++ticks_;
            eng::Director::getInstance()->mainLoop(kDt);
        }
    }

    eng::Scene* scene_ = nullptr;
    int ticks_ = 0;  // frames ticked since SetUp
};

}  // namespace action_test
