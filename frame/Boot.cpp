/*
 * Creates the application delegate, runs it and lets a host feed in frames and reward events. Both
 * JNI_OnLoad and bootGame go through appInitHook, which fills a single holder that everything else
 * reads through appDelegate(). Launching needs a filled holder, and frames are ticked after that.
 */
#include "frame/Boot.h"

#include <memory>
#include <new>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Jni.h"
#include "engine/Log.h"
#include "frame/AppDelegate.h"
#include "frame/GameState.h"
#include "frame/RewardCallbacks.h"

namespace {
// The one application delegate; freed at process end.
std::unique_ptr<AppDelegate>& delegateHolder() {
    // A function-local static is built on first use, so the load hook does not depend on the order
    // of static initialisation.
    static std::unique_ptr<AppDelegate> holder;
    return holder;
}
}  // namespace

void appInitHook(JNIEnv* /*env*/) {
    eng::logLine(eng::LogPriority::Debug, "main", __func__);
    std::unique_ptr<AppDelegate>& holder = delegateHolder();
    holder.reset();  // the old application object goes before the new one is made
    // A failed allocation leaves the holder null, which the callers that run the application check
    // for.
    holder.reset(new (std::nothrow) AppDelegate());
}

bool bootGame() {
    appInitHook(nullptr);
    AppDelegate* app = appDelegate();
    return app && app->run();
}

AppDelegate* appDelegate() { return delegateHolder().get(); }

void destroyAppDelegate() { delegateHolder().reset(); }

std::string gameStateLine() {
    return "LEVEL_NO=" + std::to_string(LEVEL_NO) + " LEVEL=" + std::to_string(LEVEL) +
           " WHICHLEVEL_NO=" + std::to_string(WHICHLEVEL_NO);
}

// The three wrappers call the same native entry points as Java, with a null environment and class.
void javaRewardAdLoaded() {
    Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardADLoaded(nullptr, nullptr);
}

void javaRewardAdFailedToLoad() {
    Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardAdFailedToLoad(nullptr, nullptr);
}

void javaUserEarnedReward() {
    Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnUserEarnedReward(nullptr, nullptr);
}

// The match is exact and case-sensitive, so "Loaded" returns false.
bool javaRewardEvent(const std::string& event) {
    if (event == "loaded") {
        javaRewardAdLoaded();
    } else if (event == "failed") {
        javaRewardAdFailedToLoad();
    } else if (event == "earned") {
        javaUserEarnedReward();
    } else {
        return false;
    }
    return true;
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::jni::setJavaVM(vm);
    JNIEnv* env = nullptr;
    // Without an environment the hook still runs, since it ignores its argument.
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) env = nullptr;
    appInitHook(env);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT int gameHostLaunch(int frameWidthPixels, int frameHeightPixels) {
    // Both sizes must be positive; 0 x 1280, for example, leaves the default frame size unchanged.
    if (frameWidthPixels > 0 && frameHeightPixels > 0)
        eng::GLView::setDefaultFrameSize(
            eng::Size(static_cast<float>(frameWidthPixels), static_cast<float>(frameHeightPixels)));
    // Unlike bootGame, this keeps an existing delegate.
    if (!appDelegate()) appInitHook(nullptr);
    AppDelegate* app = appDelegate();
    return app && app->run() ? 1 : 0;
}

extern "C" JNIEXPORT void gameHostTick(float dt) { eng::Director::getInstance()->mainLoop(dt); }
