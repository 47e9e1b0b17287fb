/*
 * Carries rewarded-video events from Java to the registered scene. The events queue lambdas, so
 * the shared state and the listener are touched on the engine thread and not on the calling Java
 * thread.
 */
#include "frame/RewardCallbacks.h"

#include "engine/Queue.h"
#include "frame/GameState.h"
#include "frame/PelvranothRewardListener.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardADLoaded(JNIEnv*, jobject) {
    eng::postToEngineThread([] {
        // Set before the listener is told, so the listener already sees it true; it is set even
        // when no scene is registered.
        LockManage = true;
        if (PelvranothRewardListener* listener = pelvranothRewardListener) listener->onRewardAdLoaded();
    });
}

JNIEXPORT void JNICALL Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardAdFailedToLoad(JNIEnv*,
                                                                                                        jobject) {
    eng::postToEngineThread([] {
        if (PelvranothRewardListener* listener = pelvranothRewardListener) listener->onRewardAdFailedToLoad();
    });
}

JNIEXPORT void JNICALL Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnUserEarnedReward(JNIEnv*,
                                                                                                    jobject) {
    eng::postToEngineThread([] {
        if (PelvranothRewardListener* listener = pelvranothRewardListener) listener->onUserEarnedReward();
    });
}

// Exported though empty, because a Java native method without a matching symbol throws
// UnsatisfiedLinkError when called.
JNIEXPORT void JNICALL Java_com_brenquovix_adlibrary_AdMobManager_rewardCompleted(JNIEnv*, jobject) {}

JNIEXPORT void JNICALL Java_com_brenquovix_adlibrary_AdMobManager_rewardClosed(JNIEnv*, jobject) {}

}  // extern "C"
