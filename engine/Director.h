#pragma once
// The director: the scene stack and the frame tick.
//
// One tick (mainLoop(dt)); what it does is stamped with the time at its
// start, and the clock moves on by dt at its end:
//   1. input that arrived since the last tick has already been delivered;
//      one-shot sounds whose time is up end;
//   2. work posted to the engine-thread queue runs;
//   3. actions update, then scheduled callbacks fire; a running transition
//      advances;
//   4. a pending scene change (run, replace, push, pop) takes effect;
//   5. the autorelease pool drains.
// While the frame loop is stopped (background) a tick does nothing, and the
// clock stands still.
//
// Scene changes: `replaceScene` with a TransitionFade starts the incoming
// scene at once (its actions and timers count from then); the outgoing one
// keeps updating until the fade ends, then exits and is released; no input
// reaches either scene during the fade. A replace releases every scene on the
// stack, not only the top. A second replace before the first takes effect
// wins; the discarded scene is released without running. `push` pauses the
// scene below; `pop` resumes it where it was.
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace eng {

class Scene;
class TransitionFade;
class GLView;
class EventDispatcher;
class Scheduler;
class ActionManager;

// Counts cached images and drops those no live sprite uses.
class TextureCache {
public:
    static TextureCache& instance();
    void imageUsed(const std::string& file);     // a sprite took the image
    void imageReleased(const std::string& file);  // a sprite dropped it
    // Drops every cached image with no user; returns how many were dropped.
    std::size_t removeUnusedTextures();
    std::size_t cachedCount() const;
    bool isCached(const std::string& file) const;
    std::size_t purgeCount() const { return purges_; }
    void countPurge() { ++purges_; }
    void clear();

private:
    std::unordered_map<std::string, long> items_;  // file -> live users
    std::size_t purges_ = 0;
};

class Director {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);  // a TransitionFade or a plain scene
    void pushScene(Scene* scene);
    void popScene();
    void end();
    bool hasEnded() const { return ended_; }

    // The top of the scene stack (a transition while a fade runs).
    Scene* getRunningScene() const;
    // The class name of the running scene's layer (the incoming scene's
    // during a fade); "" with no scene.
    std::string getRunningSceneName() const;
    std::size_t getSceneCount() const { return stack_.size(); }
    bool isInTransition() const;

    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Releases cached data: unused textures are dropped.
    void purgeCachedData();
    TextureCache* getTextureCache() const { return &TextureCache::instance(); }
    EventDispatcher* getEventDispatcher() const;
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

    // One frame. A call from inside a frame (a callback ticking the
    // director) does nothing.
    void mainLoop(float dt);
    double getTotalTime() const { return time_; }
    unsigned long long getTotalFrames() const { return frames_; }
    float getAnimationInterval() const { return interval_; }
    void setAnimationInterval(float dt) { interval_ = dt; }

    // Drops every scene, action, timer, listener, touch, queued work,
    // sound, cached texture and the view (the director owns the view it is
    // given), and drains the pool: a fresh engine for the next test or run.
    // Before any view is set the visible size is 768 x 1024.
    void reset();

private:
    Director() = default;
    friend class GLView;
    void applyPending();
    // Exits and cleans up the scenes below the top (and the top unless
    // kept) and takes them off the stack; returns them, still retained.
    std::vector<Scene*> clearStack(bool keepTop);
    void finishTransition();
    enum class Pending { None, Run, Replace, Push, Pop };
    struct Change { Pending kind; Scene* scene; };  // the scene is retained
    void discardPending();
    GLView* view_ = nullptr;
    std::vector<Scene*> stack_;  // retained, top last
    std::vector<Change> pending_;
    bool animating_ = true;
    bool ended_ = false;
    bool inLoop_ = false;  // a frame is under way
    double time_ = 0;
    unsigned long long frames_ = 0;
    float interval_ = 1.0f / 60;
};

}  // namespace eng
