/*
 * Sizes layers and scenes to the director's visible size and times the handover between two
 * scenes. The transition keeps its own reference to both: init() retains the incoming scene,
 * start() retains the outgoing one and enters the incoming one, step() adds up time, and finish()
 * exits and releases the outgoing scene. The incoming scene stays running after finish(), and its
 * reference is dropped in the destructor.
 */
#include "engine/Scene.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "engine/Director.h"
#include "engine/Events.h"

namespace eng {
namespace {
// The class name of an object: demangled, without its namespace.
std::string plainClassName(const Node& n) {
    const char* mangled = typeid(n).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> buf(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && buf) ? std::string(buf.get()) : std::string(mangled);
    // Strip the qualification of the outer name only (template arguments keep theirs).
    std::size_t end = name.find('<');
    // Searching back from the '<' keeps template arguments whole: "eng::Foo<eng::Bar>" has it at
    // 8, the match is at 3, and "Foo<eng::Bar>" remains.
    std::size_t cut = name.rfind("::", end == std::string::npos ? std::string::npos : end);
    if (cut != std::string::npos && (end == std::string::npos || cut < end)) name = name.substr(cut + 2);
    return name;
}
}  // namespace

// ---- Layer -------------------------------------------------------------
Layer::Layer() = default;

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

EventDispatcher* Layer::getEventDispatcher() const { return &EventDispatcher::instance(); }

// ---- Scene -------------------------------------------------------------
Scene::Scene() = default;

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

std::string Scene::sceneName() const {
    for (Node* c : getChildren())
        if (auto* layer = dynamic_cast<Layer*>(c)) return plainClassName(*layer);
    return "Scene";
}

// ---- TransitionFade ----------------------------------------------------
TransitionFade::TransitionFade() = default;

TransitionFade::~TransitionFade() {
    // Still set only if finish() has not run since start(), so the outgoing scene is torn down
    // here instead.
    if (out_) {
        if (out_->isRunning()) out_->onExit();
        out_->cleanup();
        out_->release();
        out_ = nullptr;
    }
    if (in_) {
        in_->release();
        in_ = nullptr;
    }
}

TransitionFade* TransitionFade::create(float duration, Scene* incoming) {
    return createAutoreleased<TransitionFade>(duration, incoming);
}

bool TransitionFade::init(float duration, Scene* incoming) {
    if (!incoming || incoming == this) return false;
    if (!Scene::init()) return false;
    // NaN, infinite and negative durations become 0, which step() reports as finished on its first
    // call.
    duration_ = (std::isfinite(duration) && duration > 0) ? duration : 0.0f;
    in_ = incoming;
    in_->retain();
    return true;
}

std::string TransitionFade::sceneName() const { return in_ ? in_->sceneName() : Scene::sceneName(); }

void TransitionFade::start(Scene* outgoing) {
    // Holding the incoming scene as outgoing too would make finish() exit the scene just entered.
    if (outgoing == this || outgoing == in_) outgoing = nullptr;
    // Retained before the old one is released, so passing the same scene again cannot free it in
    // between.
    if (outgoing) outgoing->retain();
    if (out_) out_->release();
    out_ = outgoing;
    elapsed_ = 0;
    Node::onEnter();
    if (in_ && !in_->isRunning()) in_->onEnter();
}

bool TransitionFade::step(float dt) {
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    // The tolerance absorbs rounding in the summed steps: a 0.5 second fade ends from 0.499999.
    return elapsed_ >= double(duration_) - 1e-6;
}

void TransitionFade::finish() {
    if (out_) {
        Scene* out = out_;
        // Cleared before the callbacks run, so a nested or repeated finish() skips this block.
        out_ = nullptr;
        if (out->isRunning()) out->onExit();
        out->cleanup();
        out->release();
    }
    if (isRunning()) Node::onExit();
}

}  // namespace eng
