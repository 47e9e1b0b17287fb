#pragma once
// The video offer of a locked item: a dark backdrop, the offer card and its
// Yes and No buttons, built at set-up and opened by a tap on a locked item.
//
// State lives in the tags: the offer is open while the backdrop's tag is
// kOpen (touches then go to the card alone); the card takes an answer only
// while its tag is kAccepting (it keeps the engine's default tag until its
// first opening ends, and is kAnswered from Yes or No until the end of the
// next opening).
//
//   closed -> open(item): backdrop fades in (0.3 s), the card waits 0.2 s and
//   scales in (0.5 s, back-out), then accepts -> Yes or No: the card scales
//   out (0.5 s, back-in); 0.5 s later the backdrop fades out (0.2 s) and the
//   offer closes: the lists are enabled again, and after Yes the accepted
//   item is unlocked for the run.
//
// Yes registers the scene as the rewarded-video listener and asks for a
// video. The item whose offer Yes accepted is captured then, and it is the
// one a later reward stores, whatever item is pending by then.
#include <functional>

#include "engine/Types.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

class PelvranothRewardListener;

namespace step {

class ItemLocks;

class VideoOffer {
public:
    static constexpr int kClosed = 0;
    static constexpr int kOpen = 1;
    static constexpr int kAccepting = 0;
    static constexpr int kAnswered = 1;
    static constexpr int kBackdropZ = 10;
    static constexpr int kCardZ = 100;

    // Enables (true) or disables (false) the scene's item list or lists.
    using ListSwitch = std::function<void(bool)>;
    // What closing does, for a scene whose lists share the offer: told
    // whether Yes answered and which item was offered, it enables the lists
    // and unlocks the item for the run itself (in place of ListSwitch(true)
    // and the run unlock).
    using ClosedLists = std::function<void(bool accepted, int item)>;

    // Builds the four nodes on `layer`. `listener` is the scene's listener
    // base; `locks` holds the items the offer unlocks.
    void build(eng::Node* layer, PelvranothRewardListener* listener, ItemLocks* locks, ListSwitch lists);
    bool built() const { return backdrop_ != nullptr; }
    void setClosedLists(ClosedLists closed) { closed_ = std::move(closed); }

    // Opens the offer for the ItemLocks entry `item` (the pending item).
    void open(int item);
    // The backdrop's tag is not closed: the offer takes every touch.
    bool isOpen() const;
    // The card accepts Yes or No now.
    bool accepting() const;
    // A touch (world position) while the offer is open: Yes, No or nothing.
    void touch(eng::Vec2 world);

    // The reward-earned handler's work: 1 stored under the accepted item's
    // key and its badge hidden; then the listener removed and the icon ad
    // hidden (and the rectangle banner, when `hideRectangleBanner`).
    void rewardEarned(bool hideRectangleBanner);

    int pendingItem() const { return pending_; }
    int acceptedItem() const { return accepted_; }

    eng::Sprite* backdrop() const { return backdrop_; }
    eng::Sprite* card() const { return card_; }
    eng::Sprite* yesButton() const { return yes_; }
    eng::Sprite* noButton() const { return no_; }

private:
    void answer(bool yes);
    eng::Sprite* backdrop_ = nullptr;
    eng::Sprite* card_ = nullptr;
    eng::Sprite* yes_ = nullptr;
    eng::Sprite* no_ = nullptr;
    PelvranothRewardListener* listener_ = nullptr;
    ItemLocks* locks_ = nullptr;
    ListSwitch lists_;
    ClosedLists closed_;
    int pending_ = -1;
    int accepted_ = -1;
};

}  // namespace step
