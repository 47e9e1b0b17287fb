#pragma once
// The native entry points that the app's Java side calls (exported with the
// names its native method declarations fix). The three rewarded-video events
// post their whole work to the engine-thread queue and return at once; the
// work reads the registered listener when it runs, at the next frame. The
// two methods of the ad-library class do nothing.
#include <jni.h>

extern "C" {
JNIEXPORT void JNICALL Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardADLoaded(JNIEnv* env,
                                                                                                  jobject obj);
JNIEXPORT void JNICALL Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardAdFailedToLoad(JNIEnv* env,
                                                                                                        jobject obj);
JNIEXPORT void JNICALL Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnUserEarnedReward(JNIEnv* env,
                                                                                                    jobject obj);
JNIEXPORT void JNICALL Java_com_brenquovix_adlibrary_AdMobManager_rewardCompleted(JNIEnv* env, jobject obj);
JNIEXPORT void JNICALL Java_com_brenquovix_adlibrary_AdMobManager_rewardClosed(JNIEnv* env, jobject obj);
}
