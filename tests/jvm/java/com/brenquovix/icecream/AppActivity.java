package com.brenquovix.icecream;

import jvmtest.CallLog;

/**
 * The app's main activity as the game sees it: it loads the game library (so
 * the library's JNI load hook runs and the natives of this class loader bind
 * to it) and has the two static methods the game calls.
 */
public final class AppActivity {
    private AppActivity() {}

    public static void loadGame(String libraryPath) { System.load(libraryPath); }

    public static void Review_Popup() { CallLog.record("Review_Popup", ""); }
    public static void AppOpenMethod() { CallLog.record("AppOpenMethod", ""); }
}
