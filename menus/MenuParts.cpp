/*
 * Free functions that build and drive the small pieces the menu scenes have in common. They keep
 * no state of their own: what must be remembered sits on the nodes they return, such as the icon's
 * opacity, and the volume and scale ratios come from game-wide values. A caller keeps the returned
 * sprite and passes it back later, the frame to showIconAdIfReady() and the video icon to
 * openVideoChannel(). Both creators return null when there is no layer or no picture, and the
 * functions that take a node accept null.
 */
#include "menus/MenuParts.h"

#include "engine/Action.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/VideoChannel.h"
#include "toolkit/NameFormat.h"

namespace menus {

namespace {

// Higher than the icon-ad frame's 10, so the video icon is drawn over the frame where the two
// overlap in one layer.
constexpr int kVideoChannelZ = 12;
constexpr float kVideoChannelScale = 0.7f;
constexpr float kVideoChannelPulseScale = 0.8f;
constexpr float kVideoChannelPulseTime = 0.5f;
constexpr float kVideoChannelDipScale = 0.9f;
constexpr float kVideoChannelDipTime = 0.2f;

constexpr int kIconAdFrameZ = 10;
constexpr float kIconAdFrameGrowTime = 0.5f;
constexpr float kIconAdFrameBig = 1.3f;
constexpr float kIconAdFrameSmall = 1.2f;
constexpr float kIconAdFrameBeatTime = 0.3f;
constexpr float kIconAdFrameRest = 2.0f;

constexpr float kSquashDownTime = 0.1f;
constexpr float kSquashDown = 0.75f;
constexpr float kSquashBackTime = 0.2f;
// The pulse ends here and not at 1, so a node rests at 85% of its normal height, and a repeated
// pulse starts from that height.
constexpr float kSquashBack = 0.85f;

}  // namespace

eng::Sprite* addVideoChannelIcon(eng::Node* layer, eng::Vec2 position) {
    if (!layer) return nullptr;
    eng::Sprite* icon = eng::Sprite::create("Icon_YT.png");
    if (!icon) return nullptr;
    icon->setPosition(position);
    layer->addChild(icon, kVideoChannelZ);
    icon->setScale(kVideoChannelScale);
    // Both targets are absolute scales, so the pulse cannot drift however long it runs; one round
    // takes 1 s.
    icon->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(kVideoChannelPulseTime, kVideoChannelPulseScale),
                              eng::ScaleTo::create(kVideoChannelPulseTime, kVideoChannelScale))));
    return icon;
}

eng::Sprite* addIconAdFrame(eng::Node* layer) {
    if (!layer) return nullptr;
    eng::Sprite* frame = eng::Sprite::create("Ad_Icon.png");
    if (!frame) return nullptr;
    frame->setPosition(kIconAdFrameParking);
    frame->setScale(1.0f);
    layer->addChild(frame, kIconAdFrameZ);
    frame->runAction(eng::Sequence::create(
        eng::ScaleTo::create(kIconAdFrameGrowTime, kIconAdFrameBig),
        eng::RepeatForever::create(eng::Sequence::create(eng::ScaleTo::create(kIconAdFrameBeatTime, kIconAdFrameSmall),
                                                         eng::ScaleTo::create(kIconAdFrameBeatTime, kIconAdFrameBig),
                                                         eng::DelayTime::create(kIconAdFrameRest)))));
    return frame;
}

void showIconAdIfReady(eng::Sprite* frame, eng::Vec2 framePosition, eng::Vec2 adCentre) {
    if (Pelvranoth::isIconADLoaded()) {
        // A null frame skips only the move; the ad is still shown.
        if (frame) frame->setPosition(framePosition);
        Pelvranoth::showIconAd(adCentre.x, adCentre.y, kIconAdSize, kIconAdSize);
    } else {
        Pelvranoth::hideIconAd();
    }
}

bool openVideoChannel(eng::Sprite* icon) {
    // Opacity doubles as the "already used" flag: 254 looks the same as 255 but fails this test.
    // Anything else that changes the icon's opacity, such as a fade, also makes it refuse taps.
    if (!icon || icon->getOpacity() != kButtonReady) return false;
    icon->setOpacity(kButtonSpent);
    playEffect("tapbutton.mp3");
    icon->runAction(eng::Sequence::create(eng::ScaleTo::create(kVideoChannelDipTime, kVideoChannelDipScale),
                                          eng::ScaleTo::create(kVideoChannelDipTime, 1.0f)));
    eng::openURL(videoChannelAddress());
    return true;
}

void squashPulse(eng::Node* node) {
    if (!node) return;
    node->runAction(
        eng::Sequence::create(eng::ScaleTo::create(kSquashDownTime, SCALE_RATIO_X, kSquashDown * SCALE_RATIO_Y),
                              eng::ScaleTo::create(kSquashBackTime, SCALE_RATIO_X, kSquashBack * SCALE_RATIO_Y)));
}

// The false means no looping. With MUSIC at 0 the call is still made, at volume 0.
int playEffect(const std::string& file) { return eng::AudioEngine::play2d(file, false, static_cast<float>(MUSIC)); }

std::string numbered(const char* pattern, int n) { return name_format::format(pattern, {n}); }

// Null counts as a miss, so a button that was never created can be tested without a check by the
// caller.
bool hits(const eng::Node* node, eng::Vec2 pointInParent) {
    return node && node->getBoundingBox().containsPoint(pointInParent);
}

}  // namespace menus
