#pragma once
// The ad bridge: static calls into the ad SDK's Java bridge class, and the
// registration of the one rewarded-video listener.
//
// Every call goes through javacall (frame/JavaCall.h): when the Java method
// cannot be found, or it leaves an exception pending, a void call does
// nothing more, a yes/no query answers false and the banner height is 0, so
// the game runs on without ads. Calls are made from the engine thread.
#include <string>

#include "frame/PelvranothRewardListener.h"

class Pelvranoth {
public:
    // Position code of the rectangle banner, passed to Java as an int; what
    // a value means is the Java side's business (the game passes 1).
    enum rectangleBannerPostion : int {
        RECTANGLE_POSITION_0 = 0,
        RECTANGLE_POSITION_1 = 1,
        RECTANGLE_POSITION_2 = 2,
    };

    // The ad SDK's static bridge class that every call below reaches.
    static constexpr const char* kBridgeClass = "com/sdk/pelvranoth/PelvranothBridge";

    // Queries ("()Ljava/lang/String;"): true only for the exact answer "YES".
    static bool isIconADLoaded();          // "isIconLoaded"
    static bool isInterstitalADLoaded();   // "isLoadinterstitialAd"
    // "bannerHeight": the banner height in screen pixels, read as stream
    // extraction reads an int; 0 when it does not parse, does not fit an int
    // or lies outside 1..the view's frame height.
    static int getBannerHeight();

    // Void calls.
    static void showBannerAdsTop();                             // "bannerAdTop" "()V"
    static void hideBannerAds();                                // "hideBanner" "()V"
    static void showRectangleBanner(rectangleBannerPostion p);  // "showRectangleBanner" "(I)V"
    static void hideRectangleBanner();                          // "rectangleBannerHide" "()V"
    static void showInterstitialAds();                          // "interstitialAd" "()V"
    static void showRewardAds();                                // "RewardVideoAD" "()V"
    static void showMoreApps();                                 // "moreApps" "()V"
    // "showIconAd" "(IIII)V" with the screen rectangle (pixels, origin top
    // left) of the design rectangle centred on (x, y), of size w x h.
    static void showIconAd(float x, float y, float w, float h);
    // The same Java method with the screen conversion of an empty rectangle
    // at the design origin: (0, frame height, 0, 0).
    static void hideIconAd();

    // The registered listener (no JNI). Registering replaces any earlier one.
    static void setPelvranothRewardListener(PelvranothRewardListener* listener);
    static void removePelvranothRewardListener();
    // Clears the registration only when `listener` is the registered one; a
    // scene calls this from its destructor so no callback reaches it later
    // and another scene's registration is left alone.
    static void removePelvranothRewardListener(PelvranothRewardListener* listener);

    // ---- the answer rules, on their own ----------------------------------
    static bool isYes(const std::string& answer);
    static int parseBannerHeight(const std::string& answer, int frameHeightPixels);
    struct ScreenRect {
        int left = 0, top = 0, width = 0, height = 0;
        bool operator==(const ScreenRect&) const = default;
    };
    // The screen rectangle sent for a design rectangle, from the director's
    // view (frame size, design size, pixels per unit); without a view, from
    // the default frame size stretched over the 768 x 1024 design size.
    static ScreenRect iconScreenRect(float x, float y, float w, float h);
};
