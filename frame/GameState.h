#pragma once
// The shared game state: plain process-wide variables that the scenes read
// and write in place, on the engine thread, without locking. Everything one
// scene hands to the next lives here. Initial values are given at load by
// static (constant) initialisation; nothing resets them during play.
//
// The only state that outlives the process is kept in the engine's stored
// settings under the unlock keys of each step scene and "FirstTimeRateUs".

class PelvranothRewardListener;

// ---- navigation -------------------------------------------------------------
extern int LEVEL_NO;              // route code 0..17 read by the screen router (0)
extern int LEVEL;                 // current level 1..5 (1)
extern int WHICHLEVEL_NO;         // level recorded by a level's first step (1)
extern int SET_FOURTH_VIEW_PART;  // 2 while level 4 runs level 1's first steps (1)

// ---- sound ------------------------------------------------------------------
extern int MUSIC;    // 1 sound on, 0 off; also the volume of sound effects (1)
extern int BGMUSIC;  // audio id of the looping background music (0)

// ---- screen -----------------------------------------------------------------
extern float SCALE_RATIO_X;  // visible width over the design width (0.0 until launch)
extern float SCALE_RATIO_Y;  // visible height over the design height (0.0 until launch)
extern float SCALE_RATIO;    // mean of the two (0.0 until launch)
extern bool iPhone5;         // visible size is one of the tall-device sizes (false)

// ---- the product handed from step to step -------------------------------------
extern int flavor_no;  // flavour 1..8 last tapped in a flavour list (3)
extern int R1CUP_NO;   // cup of level 1 (1)
extern int R2CONE_NO;  // cone of level 2 (1)
extern int RM_CUP_NO;  // cup of level 3 (1)
extern int R5CUP_NO;   // cup of level 5 (1)
extern int SELECTED_FLAVOUR[4];  // entries 1..3: level 3's three flavours in pick order
extern int R1DECO_NO[10];  // per category: decoration item 1..5 chosen, 0 = none
extern int R2DECO_NO[10];
extern int R3DECO_NO[10];
extern int R4DECO_NO[10];
extern int R5DECO_NO[10];

// ---- item locks (unlocked for the rest of the run, by item number) ----------
extern bool LockManage;  // a rewarded video has been reported loaded (false, never cleared)
extern bool flav_Btn_Check[10];   // flavours, shared by every flavour list
extern bool Cone_Btn_Check[10];   // cones of level 2
extern bool Cup_Btn_Check[10];    // cups of level 3
extern bool R1Cup_Btn_Check[10];  // cups of level 1
extern bool R5Cup_Btn_Check[10];  // cups of level 5
extern bool DEC_ITEM_VIEW1[49];   // decoration items, index 7 x category + item
extern bool DEC_ITEM_VIEW2[49];
extern bool DEC_ITEM_VIEW3[49];
extern bool DEC_ITEM_VIEW4[49];
extern bool DEC_ITEM_VIEW5[49];

// ---- ads and fixed switches ---------------------------------------------------
extern bool RateUsManage;  // second or later launch: the review prompt is allowed (false)
extern bool ISMoreGames;   // more-games buttons are shown (true, never changed)
// The one scene registered for rewarded-video callbacks (null). Written only
// through Pelvranoth::setPelvranothRewardListener / removePelvranothRewardListener.
extern PelvranothRewardListener* pelvranothRewardListener;

// Puts every variable above back to its value at load. The game never calls
// it (nothing resets the state during play); hosts and tests use it to start
// a fresh run inside one process.
void resetGameState();
