/*
 * Turns the game's ad requests into static calls on one Java class. Text answers are reduced to a
 * bool or an int by isYes and parseBannerHeight, which need no Java side themselves. Icon ads
 * first pass through viewGeometry and iconScreenRect, which turn a centred, y-up design rectangle
 * into a top-left, y-down pixel rectangle. The reward listener is a bare pointer in the shared
 * game state, stored here and not owned.
 */
#include "frame/Pelvranoth.h"

#include <climits>
#include <cmath>
#include <sstream>

#include "engine/Application.h"
#include "engine/Director.h"
#include "frame/GameState.h"
#include "frame/JavaCall.h"
#include "frame/ScaleRatios.h"

namespace {

bool askYes(const char* method) {
    auto answer = javacall::callStaticText(Pelvranoth::kBridgeClass, method);
    return answer && Pelvranoth::isYes(*answer);
}

void callVoid(const char* method) { javacall::callStaticVoid(Pelvranoth::kBridgeClass, method, "()V"); }

// Truncation toward zero, saturated to the int range (NaN gives 0).
int truncToInt(double v) {
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast because casting an out-of-range double to int is
    // undefined: 3e9 gives INT_MAX, while -2.7 reaches the cast and gives -2.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

struct ViewGeometry {
    eng::Size frame;
    eng::Size design;
    float scaleX = 1, scaleY = 1;
};

ViewGeometry viewGeometry() {
    ViewGeometry g;
    if (const eng::GLView* view = eng::Director::getInstance()->getOpenGLView()) {
        g.frame = view->getFrameSize();
        g.design = view->getDesignResolutionSize();
        g.scaleX = view->getScaleX();
        g.scaleY = view->getScaleY();
    } else {
        g.frame = eng::GLView::getDefaultFrameSize();
        g.design = eng::Size(kFrameDesignWidth, kFrameDesignHeight);
        // Each axis gets its own factor, so a 1536 x 1024 frame gives scaleX 2 and scaleY 1.
        g.scaleX = g.frame.width / kFrameDesignWidth;
        g.scaleY = g.frame.height / kFrameDesignHeight;
    }
    return g;
}

}  // namespace

bool Pelvranoth::isYes(const std::string& answer) { return answer == "YES"; }

int Pelvranoth::parseBannerHeight(const std::string& answer, int frameHeightPixels) {
    std::istringstream in(answer);
    int height = 0;
    // Extraction stops at the first character that cannot belong to the number, so "90px" gives 90
    // and "px90" gives 0.
    if (!(in >> height)) return 0;  // no number, or one that does not fit an int
    // A height beyond the frame is dropped, not clamped: 3000 in a 2048 pixel frame gives 0.
    if (height < 1 || height > frameHeightPixels) return 0;
    return height;
}

Pelvranoth::ScreenRect Pelvranoth::iconScreenRect(float x, float y, float w, float h) {
    const ViewGeometry g = viewGeometry();
    const double sx = g.scaleX, sy = g.scaleY;
    ScreenRect r;
    // Offsets are taken from the design centre, scaled, then applied to the frame centre. With a
    // 1536 x 2048 frame, a 768 x 1024 design and scale 2, a 100 x 50 icon at (384, 512) gives left
    // 768 - 100 = 668, top 1024 - 50 = 974 and size 200 x 100.
    r.left = truncToInt(g.frame.width / 2.0 + (double(x) - w / 2.0 - g.design.width / 2.0) * sx);
    r.top = truncToInt(g.frame.height / 2.0 - (double(y) + h / 2.0 - g.design.height / 2.0) * sy);
    r.width = truncToInt(double(w) * sx);
    r.height = truncToInt(double(h) * sy);
    return r;
}

bool Pelvranoth::isIconADLoaded() { return askYes("isIconLoaded"); }

bool Pelvranoth::isInterstitalADLoaded() { return askYes("isLoadinterstitialAd"); }

int Pelvranoth::getBannerHeight() {
    auto answer = javacall::callStaticText(kBridgeClass, "bannerHeight");
    if (!answer) return 0;
    return parseBannerHeight(*answer, truncToInt(viewGeometry().frame.height));
}

void Pelvranoth::showBannerAdsTop() { callVoid("bannerAdTop"); }
void Pelvranoth::hideBannerAds() { callVoid("hideBanner"); }
void Pelvranoth::hideRectangleBanner() { callVoid("rectangleBannerHide"); }
void Pelvranoth::showInterstitialAds() { callVoid("interstitialAd"); }
void Pelvranoth::showRewardAds() { callVoid("RewardVideoAD"); }
void Pelvranoth::showMoreApps() { callVoid("moreApps"); }

void Pelvranoth::showRectangleBanner(rectangleBannerPostion p) {
    javacall::callStaticVoid(kBridgeClass, "showRectangleBanner", "(I)V", static_cast<jint>(p));
}

void Pelvranoth::showIconAd(float x, float y, float w, float h) {
    const ScreenRect r = iconScreenRect(x, y, w, h);
    javacall::callStaticVoid(kBridgeClass, "showIconAd", "(IIII)V", static_cast<jint>(r.left),
                             static_cast<jint>(r.top), static_cast<jint>(r.width), static_cast<jint>(r.height));
}

void Pelvranoth::hideIconAd() { showIconAd(0, 0, 0, 0); }

void Pelvranoth::setPelvranothRewardListener(PelvranothRewardListener* listener) {
    pelvranothRewardListener = listener;
}

void Pelvranoth::removePelvranothRewardListener() { pelvranothRewardListener = nullptr; }

void Pelvranoth::removePelvranothRewardListener(PelvranothRewardListener* listener) {
    if (listener && pelvranothRewardListener == listener) pelvranothRewardListener = nullptr;
}
