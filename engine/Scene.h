#pragma once
// Layers, scenes and the fade transition.
#include <string>

#include "engine/Node.h"

namespace eng {

class EventDispatcher;

// A layer's content size is the visible size; its position ignores its anchor
// (it is placed by its bottom-left corner) but it scales and rotates about its
// centre.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }
    EventDispatcher* getEventDispatcher() const;

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    Layer();
};

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
    // The class name of the scene's first layer child (demangled C++ class
    // name without namespace), or "Scene" when it has none.
    virtual std::string sceneName() const;

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    Scene();
};

// Fades out the outgoing scene and in the incoming one over `duration`
// seconds (0 allowed: still a transition, finished at its first update).
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* incoming);
    bool init(float duration, Scene* incoming);
    const char* typeName() const override { return "TransitionFade"; }
    std::string sceneName() const override;
    float getDuration() const { return duration_; }
    Scene* getInScene() const { return in_; }

    // Driven by the director.
    void start(Scene* outgoing);
    // Advances the fade; returns true when it has finished.
    bool step(float dt);
    void finish();  // exits and releases the outgoing scene

    Scene* getOutScene() const { return out_; }

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    TransitionFade();
    ~TransitionFade() override;

private:
    float duration_ = 0;
    double elapsed_ = 0;
    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
};

}  // namespace eng
