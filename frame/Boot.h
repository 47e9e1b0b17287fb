#pragma once
// Start-up of the game library and what a host needs to drive it.
//
// On a phone: the Java side loads the library; its JNI load hook
// (JNI_OnLoad, exported by this library) hands the VM to the engine and calls
// the app-init hook; the engine later runs the application (GL attributes,
// launch). A host without a JVM calls bootGame() instead.
#include <jni.h>

#include <string>

class AppDelegate;

// The app-init hook: one debug line with the tag "main" (the hook's name),
// then a new application delegate in the process-wide holder. Running it
// again destroys the old delegate first, so one application object exists.
void appInitHook(JNIEnv* env);

// Boots the game as the phone does, without a JVM: the app-init hook, then
// the application's run (GL context attributes, then launch). The host sets
// the frame size (eng::GLView::setDefaultFrameSize) before. Returns what the
// launch returns.
bool bootGame();

// The delegate in the holder (null before the app-init hook).
AppDelegate* appDelegate();
// Destroys the delegate in the holder (hosts and tests tearing a run down).
void destroyAppDelegate();

// "LEVEL_NO=N LEVEL=N WHICHLEVEL_NO=N", for a host's trace.
std::string gameStateLine();

// The three rewarded-video events as the Java side sends them (each posts
// its work to the engine thread; it runs at the next tick).
void javaRewardAdLoaded();
void javaRewardAdFailedToLoad();
void javaUserEarnedReward();
// The same by the script words "loaded", "failed" and "earned"; false for
// any other word (nothing is posted).
bool javaRewardEvent(const std::string& event);

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

// ---- host hooks ---------------------------------------------------------------
// A plain C interface for a host that loads this library at run time (the
// Java side's System.load, or dlopen) and so cannot link against its C++
// symbols: it starts the application and drives the frames that the phone's
// engine would drive itself.
extern "C" {
// Sets the frame size in pixels every new view gets, then runs the
// application the JNI load hook made (making one first when there is none):
// GL attributes, then launch. Returns 1 when the launch succeeded, else 0.
JNIEXPORT int gameHostLaunch(int frameWidthPixels, int frameHeightPixels);
// One frame of `dt` seconds (work posted by the native entry points runs in it).
JNIEXPORT void gameHostTick(float dt);
}
