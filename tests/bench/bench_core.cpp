// Engine-core costs: one tick of a busy scene and one touch dispatched
// through many listeners.
#include <benchmark/benchmark.h>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
constexpr int kCount = 2000;

Layer* freshScene() {
    Director* d = Director::getInstance();
    d->reset();
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    return layer;
}
}  // namespace

// One frame of a scene with 2,000 sprites, each moving back and forth forever.
static void BM_TickMovingSprites(benchmark::State& state) {
    Layer* layer = freshScene();
    for (int i = 0; i < kCount; ++i) {
        Sprite* s = Sprite::create("dot.png");
        s->setPosition(Vec2(float(i % 768), float(i % 1024)));
        layer->addChild(s);
        s->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)))));
    }
    Director* d = Director::getInstance();
    d->mainLoop(1.0f / 60);
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
    d->reset();
}
BENCHMARK(BM_TickMovingSprites)->Unit(benchmark::kMicrosecond);

// A touch (began + ended) through 2,000 listeners; none claims it, so every
// listener is asked in draw order.
static void BM_TouchThroughListeners(benchmark::State& state) {
    Layer* layer = freshScene();
    int asked = 0;
    for (int i = 0; i < kCount; ++i) {
        Node* n = Node::create();
        n->setContentSize(Size(20, 20));
        n->setPosition(Vec2(float(i % 700), float((i * 7) % 1000)));
        layer->addChild(n, i % 5);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [n, &asked](Touch* t, Event*) {
            ++asked;
            Vec2 p = n->convertToNodeSpace(t->getLocation());
            return Rect(0, 0, 20, 20).containsPoint(p) && false;
        };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, n);
    }
    Director::getInstance()->mainLoop(1.0f / 60);
    EventDispatcher& ev = EventDispatcher::instance();
    for (auto _ : state) {
        ev.dispatchTouchBegan(1, Vec2(384, 512));
        ev.dispatchTouchEnded(1, Vec2(384, 512));
    }
    state.counters["listeners_asked_per_touch"] = double(asked) / double(state.iterations());
    Director::getInstance()->reset();
}
BENCHMARK(BM_TouchThroughListeners)->Unit(benchmark::kMicrosecond);
