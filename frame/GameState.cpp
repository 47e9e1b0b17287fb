/*
 * Defines the global variables through which screens share level, sound, scale, choices and flags,
 * and a function that restores their starting values. Each starting value is written twice, at the
 * definition and in resetGameState, so a change must be made in both.
 */
#include "frame/GameState.h"

#include <algorithm>
#include <iterator>

int LEVEL_NO = 0;
int LEVEL = 1;
int WHICHLEVEL_NO = 1;
int SET_FOURTH_VIEW_PART = 1;

int MUSIC = 1;
// Holds the id play2d returned for the background music.
int BGMUSIC = 0;

float SCALE_RATIO_X = 0.0f;
float SCALE_RATIO_Y = 0.0f;
float SCALE_RATIO = 0.0f;
bool iPhone5 = false;

int flavor_no = 3;
int R1CUP_NO = 1;
int R2CONE_NO = 1;
int RM_CUP_NO = 1;
int R5CUP_NO = 1;
// The product builder reads slots 1 to 3, one per cream layer, hence the size of 4.
int SELECTED_FLAVOUR[4] = {};
// Indexed by decoration category; 0 means nothing is chosen and no piece is drawn.
int R1DECO_NO[10] = {};
int R2DECO_NO[10] = {};
int R3DECO_NO[10] = {};
int R4DECO_NO[10] = {};
int R5DECO_NO[10] = {};

bool LockManage = false;
bool flav_Btn_Check[10] = {};
bool Cone_Btn_Check[10] = {};
bool Cup_Btn_Check[10] = {};
bool R1Cup_Btn_Check[10] = {};
bool R5Cup_Btn_Check[10] = {};
bool DEC_ITEM_VIEW1[49] = {};
bool DEC_ITEM_VIEW2[49] = {};
bool DEC_ITEM_VIEW3[49] = {};
bool DEC_ITEM_VIEW4[49] = {};
bool DEC_ITEM_VIEW5[49] = {};

bool RateUsManage = false;
bool ISMoreGames = true;
PelvranothRewardListener* pelvranothRewardListener = nullptr;

namespace {
template <class T, std::size_t N>
void clearArray(T (&a)[N]) {
    std::fill(std::begin(a), std::end(a), T{});
}
}  // namespace

// Only assigns values: playing music goes on and the listener is not deleted. The scale ratios
// return to 0, so they must be applied again before any layout.
void resetGameState() {
    LEVEL_NO = 0;
    LEVEL = 1;
    WHICHLEVEL_NO = 1;
    SET_FOURTH_VIEW_PART = 1;
    MUSIC = 1;
    BGMUSIC = 0;
    SCALE_RATIO_X = SCALE_RATIO_Y = SCALE_RATIO = 0.0f;
    iPhone5 = false;
    flavor_no = 3;
    R1CUP_NO = R2CONE_NO = RM_CUP_NO = R5CUP_NO = 1;
    clearArray(SELECTED_FLAVOUR);
    clearArray(R1DECO_NO);
    clearArray(R2DECO_NO);
    clearArray(R3DECO_NO);
    clearArray(R4DECO_NO);
    clearArray(R5DECO_NO);
    LockManage = false;
    clearArray(flav_Btn_Check);
    clearArray(Cone_Btn_Check);
    clearArray(Cup_Btn_Check);
    clearArray(R1Cup_Btn_Check);
    clearArray(R5Cup_Btn_Check);
    clearArray(DEC_ITEM_VIEW1);
    clearArray(DEC_ITEM_VIEW2);
    clearArray(DEC_ITEM_VIEW3);
    clearArray(DEC_ITEM_VIEW4);
    clearArray(DEC_ITEM_VIEW5);
    RateUsManage = false;
    ISMoreGames = true;
    pelvranothRewardListener = nullptr;
}
