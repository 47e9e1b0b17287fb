#include "engine/Director.h"

#include <cmath>

#include "engine/Action.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Events.h"
#include "engine/Observer.h"
#include "engine/Queue.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Settings.h"

namespace eng {
namespace {
constexpr Size kDefaultVisibleSize{768, 1024};

// Takes a scene out of use: exits it when it runs and cleans it up. The
// caller releases it once the scene stack no longer names it, so that what
// runs meanwhile (onExit, destructors) always finds a running scene.
void shutDown(Scene* s) {
    if (!s) return;
    if (s->isRunning()) s->onExit();
    s->cleanup();
}

// A transition given to run or push is unwrapped to its incoming scene (the
// fade only applies to a replace). Returns a retained scene; consumes `s`.
Scene* unwrapTransition(Scene* s) {
    if (auto* t = dynamic_cast<TransitionFade*>(s)) {
        Scene* in = t->getInScene();
        if (in) in->retain();
        t->release();
        return in;
    }
    return s;
}
}  // namespace

// ---- TextureCache ------------------------------------------------------
TextureCache& TextureCache::instance() {
    // Never destroyed: sprites freed during static destruction at exit
    // still report their images.
    static TextureCache* c = new TextureCache();
    return *c;
}

void TextureCache::imageUsed(const std::string& file) {
    if (file.empty()) return;
    ++items_[file];
}

void TextureCache::imageReleased(const std::string& file) {
    auto it = items_.find(file);
    if (it != items_.end() && it->second > 0) --it->second;
}

std::size_t TextureCache::removeUnusedTextures() {
    std::size_t n = 0;
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->second <= 0) {
            it = items_.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

std::size_t TextureCache::cachedCount() const { return items_.size(); }

bool TextureCache::isCached(const std::string& file) const { return items_.count(file) > 0; }

void TextureCache::clear() {
    items_.clear();
    purges_ = 0;
}

// ---- Director ----------------------------------------------------------
Director* Director::getInstance() {
    // Never destroyed: objects freed during static destruction at exit (an
    // application object held by a static, say) may still ask for it.
    static Director* d = new Director();
    return d;
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    GLView* old = view_;
    view_ = view;
    if (old) old->release();
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : kDefaultVisibleSize; }
Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2::ZERO; }
Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : kDefaultVisibleSize; }

void Director::discardPending() {
    std::vector<Change> dropped;
    dropped.swap(pending_);
    for (Change& c : dropped)
        if (c.scene) c.scene->release();  // never ran: released without entering
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    discardPending();
    pending_.push_back({Pending::Run, scene});
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    discardPending();  // a later replace wins over anything not yet applied
    pending_.push_back({Pending::Replace, scene});
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    pending_.push_back({Pending::Push, scene});
}

void Director::popScene() { pending_.push_back({Pending::Pop, nullptr}); }

void Director::end() {
    if (ended_) return;
    ended_ = true;
    UserDefault::getInstance()->flush();  // the app ends: what was set reaches the disk
    observer()->ended();
}

Scene* Director::getRunningScene() const { return stack_.empty() ? nullptr : stack_.back(); }

std::string Director::getRunningSceneName() const {
    Scene* s = getRunningScene();
    return s ? s->sceneName() : std::string();
}

bool Director::isInTransition() const {
    return !stack_.empty() && dynamic_cast<TransitionFade*>(stack_.back()) != nullptr;
}

void Director::purgeCachedData() {
    TextureCache::instance().countPurge();
    TextureCache::instance().removeUnusedTextures();
}

EventDispatcher* Director::getEventDispatcher() const { return &EventDispatcher::instance(); }
Scheduler* Director::getScheduler() const { return &Scheduler::instance(); }
ActionManager* Director::getActionManager() const { return &ActionManager::instance(); }

void Director::finishTransition() {
    if (!isInTransition()) return;
    auto* t = static_cast<TransitionFade*>(stack_.back());
    t->finish();
    Scene* in = t->getInScene();
    if (in) {
        in->retain();
        stack_.back() = in;
    } else {
        stack_.pop_back();
    }
    t->release();
    observer()->sceneChanged();
}

std::vector<Scene*> Director::clearStack(bool keepTop) {
    // Every scene below the top (and the top unless kept) leaves for good:
    // each exits, top first, while the stack still holds it.
    const std::size_t keep = (keepTop && !stack_.empty()) ? 1 : 0;
    std::vector<Scene*> gone(stack_.begin(), stack_.end() - static_cast<std::ptrdiff_t>(keep));
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) shutDown(*it);
    stack_.erase(stack_.begin(), stack_.end() - static_cast<std::ptrdiff_t>(keep));
    return gone;
}

namespace {
void releaseAll(const std::vector<Scene*>& scenes) {
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) (*it)->release();
}
}  // namespace

void Director::applyPending() {
    // Changes requested while these take effect (an onEnter pushing a
    // popup, say) wait for the next tick.
    std::vector<Change> changes;
    changes.swap(pending_);
    {
        for (std::size_t i = 0; i < changes.size(); ++i) {
            Change c = changes[i];
            changes[i].scene = nullptr;
            switch (c.kind) {
            case Pending::Run: {
                finishTransition();
                std::vector<Scene*> gone = clearStack(false);
                Scene* s = unwrapTransition(c.scene);
                if (s) stack_.push_back(s);
                releaseAll(gone);
                if (!s) break;
                s->onEnter();
                observer()->sceneRun(s->sceneName());
                observer()->sceneChanged();
                break;
            }
            case Pending::Replace: {
                finishTransition();
                releaseAll(clearStack(true));
                Scene* out = stack_.empty() ? nullptr : stack_.back();
                if (auto* t = dynamic_cast<TransitionFade*>(c.scene)) {
                    // The outgoing scene keeps running until the fade ends.
                    if (out) stack_.pop_back();
                    stack_.push_back(t);
                    t->start(out);  // holds the outgoing scene from now on
                    if (out) out->release();
                } else {
                    shutDown(out);
                    if (out) stack_.pop_back();
                    stack_.push_back(c.scene);
                    if (out) out->release();
                    c.scene->onEnter();
                }
                auto* fade = dynamic_cast<TransitionFade*>(c.scene);
                observer()->sceneReplace(c.scene->sceneName(), fade ? fade->getDuration() : 0.0f);
                observer()->sceneChanged();
                break;
            }
            case Pending::Push: {
                finishTransition();
                Scene* s = unwrapTransition(c.scene);
                if (!s) break;
                if (!stack_.empty() && stack_.back()->isRunning()) stack_.back()->onExit();
                stack_.push_back(s);
                s->onEnter();
                observer()->scenePush(s->sceneName());
                observer()->sceneChanged();
                break;
            }
            case Pending::Pop: {
                finishTransition();
                if (stack_.size() <= 1) {
                    end();
                    break;
                }
                Scene* top = stack_.back();
                shutDown(top);
                stack_.pop_back();
                top->release();
                if (!stack_.back()->isRunning()) stack_.back()->onEnter();
                observer()->scenePop();
                observer()->sceneChanged();
                break;
            }
            case Pending::None:
                if (c.scene) c.scene->release();
                break;
            }
        }
    }
}

void Director::mainLoop(float dt) {
    // Everything a tick does is stamped with the time at its start; the clock
    // moves on at the end. While the frame loop is stopped nothing runs and
    // the game's clock stands still.
    if (!animating_ || inLoop_) return;
    inLoop_ = true;
    // One-shot sounds started during the previous tick end here, so each
    // plays until the next tick at least.
    AudioEngine::update(dt);
    runEngineThreadQueue();
    ActionManager::instance().update(dt);
    Scheduler::instance().update(dt);
    if (isInTransition()) {
        auto* t = static_cast<TransitionFade*>(stack_.back());
        if (t->step(dt)) finishTransition();
    }
    applyPending();
    AutoreleasePool::instance().drain();
    // Like the actions and timers, the clock takes a negative or non-finite
    // dt as no time.
    if (std::isfinite(dt) && dt > 0) time_ += dt;
    ++frames_;
    inLoop_ = false;
}

void Director::reset() {
    discardPending();
    if (isInTransition()) {
        auto* t = static_cast<TransitionFade*>(stack_.back());
        t->finish();
        if (Scene* in = t->getInScene()) {
            if (in->isRunning()) in->onExit();
            in->cleanup();
        }
    }
    releaseAll(clearStack(false));
    AutoreleasePool::instance().drain();
    ActionManager::instance().clear();
    Scheduler::instance().clear();
    EventDispatcher::instance().clear();
    clearEngineThreadQueue();
    AudioEngine::reset();
    AutoreleasePool::instance().drain();
    discardPending();
    AutoreleasePool::instance().drain();
    TextureCache::instance().clear();
    setOpenGLView(nullptr);
    ended_ = false;
    animating_ = true;
    time_ = 0;
    frames_ = 0;
}

}  // namespace eng
