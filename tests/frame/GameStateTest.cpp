// The shared game state at load, and resetGameState bringing a run back to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "frame/GameState.h"

namespace {

// Copies the shared game globals into one struct and compares the copy with a fixed list of launch
// values. The first copy is made while the program's static objects are built, so the load test
// reads it safely whichever test runs first. The reset test writes other values, calls
// resetGameState and takes a second copy with the same capture function. Both tests end in
// expectFreshLaunch, so a global is covered once it is in the struct, in capture and in that
// check.
struct StateAtLoad {
    int levelNo, level, whichLevel, fourthView, music, bgMusic, flavor, r1cup, r2cone, rmcup, r5cup;
    float sx, sy, sr;
    bool tall, lockManage, rateUs, moreGames, anyArraySet;
    PelvranothRewardListener* listener;
};

// Takes the array by reference so that its length is deduced; T{} is 0 for the number arrays and
// false for the flag arrays.
template <class T, std::size_t N>
bool anySet(const T (&a)[N]) {
    return std::any_of(std::begin(a), std::end(a), [](T v) { return v != T{}; });
}

bool anyArraySet() {
    return anySet(SELECTED_FLAVOUR) || anySet(R1DECO_NO) || anySet(R2DECO_NO) || anySet(R3DECO_NO) ||
           anySet(R4DECO_NO) || anySet(R5DECO_NO) || anySet(flav_Btn_Check) || anySet(Cone_Btn_Check) ||
           anySet(Cup_Btn_Check) || anySet(R1Cup_Btn_Check) || anySet(R5Cup_Btn_Check) || anySet(DEC_ITEM_VIEW1) ||
           anySet(DEC_ITEM_VIEW2) || anySet(DEC_ITEM_VIEW3) || anySet(DEC_ITEM_VIEW4) || anySet(DEC_ITEM_VIEW5);
}

StateAtLoad capture() {
    // The values are matched to the fields by position, so this order must follow the struct: two
    // ints swapped here would still compile.
    return StateAtLoad{LEVEL_NO,      LEVEL,     WHICHLEVEL_NO, SET_FOURTH_VIEW_PART, MUSIC,       BGMUSIC,
                       flavor_no,     R1CUP_NO,  R2CONE_NO,     RM_CUP_NO,            R5CUP_NO,    SCALE_RATIO_X,
                       SCALE_RATIO_Y, SCALE_RATIO, iPhone5,     LockManage,           RateUsManage, ISMoreGames,
                       anyArraySet(), pelvranothRewardListener};
}

// Taken during static initialisation of this test program, before any test
// has touched the state: the values the library gives at load.
const StateAtLoad kAtLoad = capture();

void expectFreshLaunch(const StateAtLoad& s) {
    EXPECT_EQ(s.levelNo, 0);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.whichLevel, 1);
    EXPECT_EQ(s.fourthView, 1);
    EXPECT_EQ(s.music, 1);
    EXPECT_EQ(s.bgMusic, 0);
    EXPECT_EQ(s.flavor, 3);
    EXPECT_EQ(s.r1cup, 1);
    EXPECT_EQ(s.r2cone, 1);
    EXPECT_EQ(s.rmcup, 1);
    EXPECT_EQ(s.r5cup, 1);
    EXPECT_EQ(s.sx, 0.0f);
    EXPECT_EQ(s.sy, 0.0f);
    EXPECT_EQ(s.sr, 0.0f);
    EXPECT_FALSE(s.tall);
    EXPECT_FALSE(s.lockManage);
    EXPECT_FALSE(s.rateUs);
    EXPECT_TRUE(s.moreGames);
    EXPECT_FALSE(s.anyArraySet);
    EXPECT_EQ(s.listener, nullptr);
}

}  // namespace

TEST(FrameGameState, LoadGivesTheFreshLaunchValues) { expectFreshLaunch(kAtLoad); }

TEST(FrameGameState, ResetBringsAPlayedRunBackToTheLoadValues) {
    // Each value written here differs from its launch value, so a global that the reset leaves
    // alone fails its own check.
    LEVEL_NO = 17;
    LEVEL = 4;
    WHICHLEVEL_NO = 3;
    SET_FOURTH_VIEW_PART = 2;
    MUSIC = 0;
    BGMUSIC = 9;
    flavor_no = 7;
    R1CUP_NO = R2CONE_NO = RM_CUP_NO = R5CUP_NO = 8;
    SCALE_RATIO_X = SCALE_RATIO_Y = SCALE_RATIO = 2.0f;
    iPhone5 = LockManage = RateUsManage = true;
    ISMoreGames = false;
    // The arrays are folded into one flag, so a failure says that some array still holds a value,
    // not which one.
    SELECTED_FLAVOUR[3] = 5;
    R5DECO_NO[5] = 2;
    DEC_ITEM_VIEW5[48] = true;
    R5Cup_Btn_Check[9] = true;
    resetGameState();
    expectFreshLaunch(capture());
}
