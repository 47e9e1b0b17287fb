/*
 * Sets up the engine at launch and halts or restarts it as the app leaves or returns to the
 * foreground. Launch runs in a fixed order: view, design resolution, music, scale ratios, first
 * scene. The ratios and the music id go into the shared game state, where later screens read them.
 */
#include "frame/AppDelegate.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "frame/GameState.h"
#include "frame/ScaleRatios.h"
#include "menus/LoadingScreenStart.h"

namespace {
// The game's settings: its folder under the user's data directory and the
// first line of its file.
const char* const kSettingsAppName = "icecream-game";
const char* const kSettingsHeader = "icecream-game settings 1";
}  // namespace

// Done in the constructor so the identity is in place before launch code can touch the settings.
AppDelegate::AppDelegate() { eng::UserDefault::setAppIdentity(kSettingsAppName, kSettingsHeader); }

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    eng::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = director->getOpenGLView();
    if (!view) {
        view = eng::GLView::create("Demo");
        director->setOpenGLView(view);
    }
    if (view) view->setDesignResolutionSize(kFrameDesignWidth, kFrameDesignHeight, eng::ResolutionPolicy::EXACT_FIT);

    // MUSIC doubles as the volume, so 1 means full.
    if (MUSIC == 1) BGMUSIC = eng::AudioEngine::play2d("QVBGSound.mp3", true, static_cast<float>(MUSIC));

    // The visible size depends on the design resolution set above, and the ratios start at 0, so a
    // scene created earlier would place its scaled positions at the origin.
    applyScaleRatios(director->getVisibleSize());

    if (eng::Scene* first = LoadingScreenStart::createScene()) director->runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::UserDefault::getInstance()->flush();  // the app may be killed in the background
    eng::Director::getInstance()->stopAnimation();
    eng::AudioEngine::stopAll();
    eng::AudioEngine::resumeAll();
    eng::AudioEngine::stopAll();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    eng::AudioEngine::resumeAll();
}
