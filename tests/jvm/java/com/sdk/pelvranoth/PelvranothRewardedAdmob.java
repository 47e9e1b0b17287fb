package com.sdk.pelvranoth;

/**
 * The SDK's rewarded-video class: its three native events, sent as the SDK's
 * ad callbacks would, on the calling thread or on a thread of their own.
 */
public class PelvranothRewardedAdmob {
    public native void PelvranothOnRewardADLoaded();
    public native void PelvranothOnRewardAdFailedToLoad();
    public native void PelvranothOnUserEarnedReward();

    public static void loaded() { new PelvranothRewardedAdmob().PelvranothOnRewardADLoaded(); }
    public static void failedToLoad() { new PelvranothRewardedAdmob().PelvranothOnRewardAdFailedToLoad(); }
    public static void earned() { new PelvranothRewardedAdmob().PelvranothOnUserEarnedReward(); }

    /** The loaded event from another Java thread; returns once that thread has sent it. */
    public static void loadedFromAnotherThread() throws Throwable {
        final Throwable[] failure = new Throwable[1];
        Thread sender = new Thread(() -> {
            try {
                loaded();
            } catch (Throwable t) {
                failure[0] = t;
            }
        }, "ad-sdk-callback");
        sender.start();
        sender.join();
        if (failure[0] != null) throw failure[0];
    }
}
