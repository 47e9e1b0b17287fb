package com.sdk.pelvranoth;

import jvmtest.CallLog;

/** The ad SDK's static bridge class as the game calls it: every method records its call. */
public final class PelvranothBridge {
    private PelvranothBridge() {}

    public static String isIconLoaded() { return CallLog.answer("isIconLoaded"); }
    public static String isLoadinterstitialAd() { return CallLog.answer("isLoadinterstitialAd"); }
    public static String bannerHeight() { return CallLog.answer("bannerHeight"); }

    public static void bannerAdTop() { CallLog.record("bannerAdTop", ""); }
    public static void hideBanner() { CallLog.record("hideBanner", ""); }
    public static void showRectangleBanner(int position) { CallLog.record("showRectangleBanner", "" + position); }
    public static void rectangleBannerHide() { CallLog.record("rectangleBannerHide", ""); }
    public static void interstitialAd() { CallLog.record("interstitialAd", ""); }
    public static void RewardVideoAD() { CallLog.record("RewardVideoAD", ""); }
    public static void moreApps() { CallLog.record("moreApps", ""); }

    public static void showIconAd(int left, int top, int width, int height) {
        CallLog.record("showIconAd", left + "," + top + "," + width + "," + height);
    }
}
