package com.brenquovix.adlibrary;

/** The ad library's class with its two native events. */
public class AdMobManager {
    public native void rewardCompleted();
    public native void rewardClosed();

    public static void completed() { new AdMobManager().rewardCompleted(); }
    public static void closed() { new AdMobManager().rewardClosed(); }
}
