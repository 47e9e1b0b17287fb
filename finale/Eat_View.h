#pragma once
// The finale every level ends in: the backdrop of the level played, the top
// bar (level and recipe buttons), the character who can be served, the
// table, the dark overlay with the eat and serve buttons that pop in one
// second after the scene opens, fifty hidden bite targets laid over the
// product's shape, the product rebuilt from the shared game state (and its
// small copy for the recipe card), the eraser brush, the Good-Job popup with
// its buttons, the hint hand and the Next button.
//
// Set-up builds every node at once (Eat_View.cpp); the product and the
// bite-target layout come from the data tables of EatViewData.h
// (Eat_ViewProduct.cpp). What the player does afterwards - the mode choice,
// the bites, the serving drag, the finishes, the Good-Job popup's buttons,
// the recipe card and the back key - lives in the handlers of
// Eat_ViewPlay.cpp.
//
// All nodes are owned by the scene graph; the scene keeps plain pointers to
// them, except the eraser brush and the eating canvas, which it retains once
// more and releases when it goes away.
#include <array>

#include "engine/Events.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"
#include "finale/EatViewData.h"
#include "levels/common/Backdrops.h"
#include "levels/common/TopBar.h"

class Eat_View : public eng::Layer {
public:
    // ---- named values ------------------------------------------------------
    // Opacity of a button as its state: ready for a press, or pressed (it
    // stays so until the press has run its course).
    static constexpr int kReady = 255;
    static constexpr int kPressed = 254;
    // Far parking points (unscaled): the hint hand waits here hidden, the
    // top-bar buttons go here after a finish, the eraser brush waits here
    // between bites.
    static constexpr eng::Vec2 kHintParking{100000, 100000};
    static constexpr eng::Vec2 kTopBarGone{100000, 100000};
    static constexpr eng::Vec2 kEraserParking{1000000, 100000};
    // Draw order of the layer's children.
    static constexpr int kBehindBackdropZ = -100;  // bite targets, eraser brush, finger probe
    static constexpr int kHandOverZ = -110;        // hand-over target
    static constexpr int kFrontPartZ = 4;
    static constexpr int kCanvasZ = 3;
    static constexpr int kHintZ = 5;
    static constexpr int kPopupZ = 10;   // Good-Job backdrop and popup, upper table copy
    static constexpr int kBoardZ = 11;   // recipe card, bite crumbs
    static constexpr int kSmallCopyZ = 12;
    static constexpr int kCheerZ = 50;
    static constexpr int kModeBackdropZ = 100;
    static constexpr int kModeButtonZ = 101;
    static constexpr int kNextButtonZ = 500;  // on the Good-Job popup
    static constexpr int kCrumbsZ = 11;       // the particles of a bite
    static constexpr int kBackKey = 6;
    // The recipe card waits off to the left (board, name plate), above the
    // top (tools) and off to the right (ingredients); design units, scaled.
    static constexpr eng::Vec2 kBoardParking{-500, 538};
    static constexpr eng::Vec2 kNamePlateParking{-500, 843};
    static constexpr eng::Vec2 kToolParking{225, 1200};
    static constexpr float kIngredientParkingX = 1000;
    // The small copy of the product waits off to the right (design units,
    // scaled) until the recipe card brings it in.
    static constexpr eng::Vec2 kSmallCopyParking{1100, 312};
    // Where the character takes the product (design units, scaled): the
    // hand-over target, and the hold the product shrinks into.
    static constexpr eng::Vec2 kHandOverPoint{253, 506};
    static constexpr eng::Vec2 kHoldPoint{295, 458};
    // Bites that finish the eating, and the count the finish leaves behind
    // (it never equals the finishing count again).
    static constexpr int kBitesToFinish = 10;
    static constexpr int kBitesAfterFinish = 15;

    // A new engine scene holding one Eat_View layer when `create` gives one;
    // the scene is returned either way.
    static eng::Scene* createScene();
    // Allocates (without throwing), sets up and autoreleases the layer; null
    // when the allocation or the set-up fails.
    static Eat_View* create();
    // Builds the whole scene; false only when the engine layer's own set-up
    // fails.
    bool init() override;

    // ---- handlers (Eat_ViewPlay.cpp) -----------------------------------------
    // Every touch handler first stores the touch in the layer's space as the
    // last touch point. Touch-began claims every touch.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);
    // The touch-event callback of the eat and serve buttons.
    void event(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    // Places bite targets 1..30 on the layout of the level's product (targets
    // 31..50 are left where they are); no layout, no placement.
    void set_dummy_pos();
    // The serving hint (scheduled once).
    void show_ind(float dt);
    void show_recipe();
    void remove_recipe();
    // Erases the eraser brush's shape from the eating canvas (nothing without
    // a canvas).
    void drawTexture();
    // The engine's one event dispatcher, off and on.
    void TouchDisable();
    void TouchEnable();

    // ---- what the scene holds ----------------------------------------------------
    const eng::Size& visibleSize() const { return visibleSize_; }
    eng::Vec2 lastTouchPoint() const { return lastTouch_; }
    // The backdrop of the level played (the step scenes' own: street,
    // beach, circus, park or night street); empty for a level outside 1..5.
    const step::Backdrop& backdrop() const { return backdrop_; }

    eng::Sprite* levelButton() const { return topBar_.levelButton(); }
    eng::Sprite* recipeButton() const { return topBar_.recipeButton(); }
    eng::Sprite* delaySprite() const { return delaySprite_; }
    eng::SkeletonAnimation* character() const { return character_; }
    eng::Sprite* table() const { return table_; }
    eng::Sprite* upperTable() const { return upperTable_; }
    eng::Sprite* modeBackdrop() const { return modeBg_; }
    eng::ui::Button* eatButton() const { return eatBtn_; }
    eng::ui::Button* serveButton() const { return serveBtn_; }
    // Target 1..50; null outside.
    eng::Sprite* biteTarget(int number) const;

    // The product: back, middle (ice cream and decorations), front (with the
    // fourth part) and the small copy for the recipe card; null in a level
    // outside 1..5.
    eng::Sprite* backPart() const { return backPart_; }
    eng::Sprite* middlePart() const { return middlePart_; }
    eng::Sprite* frontPart() const { return frontPart_; }
    eng::Sprite* fourthPart() const { return fourthPart_; }
    eng::Sprite* smallCopy() const { return smallCopy_; }
    // The decoration sprite of a category 0..9 (null when none was chosen).
    eng::Sprite* decoration(int category) const;
    // The home point (scaled): the entry of the home-point table at the home
    // index, or (0, 0) when the index lies outside the table.
    eng::Vec2 homePoint() const { return eatview::homePoint(homePoints_, homeIndex_); }
    int homeIndex() const { return homeIndex_; }
    const eatview::HomePoints& homePoints() const { return homePoints_; }

    eng::Sprite* eraser() const { return eraser_; }
    eng::RenderTexture* canvas() const { return canvas_; }
    eng::Sprite* handOverTarget() const { return handOverTarget_; }
    eng::Sprite* fingerProbe() const { return fingerProbe_; }

    eng::Sprite* goodJobBackdrop() const { return gjBg_; }
    eng::Sprite* goodJobPopup() const { return gjPopup_; }
    eng::Sprite* popupText() const { return gjText_; }
    eng::Sprite* popupSprinkle() const { return gjSprinkle_; }
    eng::Sprite* popupHalo() const { return gjHalo_; }
    eng::Sprite* popupLevelButton() const { return gjLevelBtn_; }
    eng::Sprite* popupReplayButton() const { return gjReplayBtn_; }
    eng::Sprite* nextButton() const { return nextBtn_; }
    eng::Sprite* hintHand() const { return hintHand_; }

    // The recipe card of the latest opening (null before the first).
    eng::Sprite* recipeBoard() const { return board_; }
    eng::Sprite* recipeCloseButton() const { return closeBtn_; }
    eng::Sprite* recipeNamePlate() const { return namePlate_; }
    // Tool or ingredient 1..6 of the latest opening; null outside.
    eng::Sprite* recipeTool(int number) const;
    eng::Sprite* recipeIngredient(int number) const;

    bool modeChosen() const { return modeChosen_; }
    bool serveMode() const { return serveMode_; }
    bool dragLocked() const { return dragLock_; }
    bool dragging() const { return dragging_; }
    bool snappingBack() const { return snappingBack_; }
    bool delivered() const { return delivered_; }
    bool finished() const { return finished_; }
    bool recipeOpen() const { return recipeOpen_; }
    // True once the Good-Job popup or the back key has started the switch
    // to the next scene.
    bool leaving() const { return leaving_; }
    int biteCount() const { return biteCount_; }

    Eat_View() = default;

protected:
    ~Eat_View() override;

private:
    // ---- set-up steps (Eat_View.cpp) ---------------------------------------
    void registerListeners();
    void buildBackdrop(int level);
    void buildTopBar();
    void buildCharacterAndTable();
    void buildModeChoice();
    void revealModeChoice();
    void buildBiteTargets();
    void buildEraser();
    void buildGoodJobPopup();
    void finishScales();

    // ---- product rebuild (Eat_ViewProduct.cpp) ---------------------------
    void buildProduct();

    // ---- play (Eat_ViewPlay.cpp) ------------------------------------------
    // The node that carries a timeline: `preferred` when it exists, else the
    // delay sprite, else the layer, so that a missing node never stops a
    // timeline that turns input back on or ends the scene's play.
    eng::Node* carrier(eng::Node* preferred);
    void chooseEating();
    void chooseServing();
    void slideHome();
    void bake();
    void walkIn();
    void characterArrived();
    bool bite();
    bool topBarTouch();
    void pushExitPopup();
    bool recipeCloseTouch(eng::Vec2 world);
    bool dragStart();
    void handOverProduct();
    void walkOff();
    void releaseDrag();
    void finish(float popupScale);
    void eatingFinish();
    void servingFinish();
    void cheer();
    void popupTouch(eng::Vec2 world);
    void leaveThroughRouter(int route, eng::Sprite* button);
    void dropRecipeCard();

    // Set-up state.
    eng::Size visibleSize_;
    eng::Vec2 lastTouch_;

    step::Backdrop backdrop_;

    step::TopBar topBar_;  // the level and recipe buttons
    eng::Sprite* delaySprite_ = nullptr;
    eng::SkeletonAnimation* character_ = nullptr;
    eng::Sprite* table_ = nullptr;
    eng::Sprite* upperTable_ = nullptr;
    eng::Sprite* modeBg_ = nullptr;
    eng::ui::Button* eatBtn_ = nullptr;
    eng::ui::Button* serveBtn_ = nullptr;
    std::array<eng::Sprite*, eatview::kBiteTargetCount> biteTargets_{};

    // The product (Eat_ViewProduct.cpp).
    eng::Sprite* backPart_ = nullptr;
    eng::Sprite* middlePart_ = nullptr;
    eng::Sprite* frontPart_ = nullptr;
    eng::Sprite* fourthPart_ = nullptr;
    std::array<eng::Sprite*, 10> decorations_{};
    eng::Sprite* smallCopy_ = nullptr;
    eatview::HomePoints homePoints_{};
    int homeIndex_ = 0;

    eng::Sprite* eraser_ = nullptr;          // retained by the scene
    eng::RenderTexture* canvas_ = nullptr;   // retained by the scene (made by the eat choice)
    eng::Sprite* handOverTarget_ = nullptr;  // made by the serve choice
    eng::Sprite* fingerProbe_ = nullptr;     // made by the serve choice

    eng::Sprite* gjBg_ = nullptr;
    eng::Sprite* gjPopup_ = nullptr;
    eng::Sprite* gjText_ = nullptr;
    eng::Sprite* gjSprinkle_ = nullptr;
    eng::Sprite* gjHalo_ = nullptr;
    eng::Sprite* gjLevelBtn_ = nullptr;
    eng::Sprite* gjReplayBtn_ = nullptr;
    eng::Sprite* nextBtn_ = nullptr;
    eng::Sprite* hintHand_ = nullptr;

    // The recipe card of the latest opening.
    eng::Sprite* board_ = nullptr;
    eng::Sprite* closeBtn_ = nullptr;   // child of the board
    eng::Sprite* namePlate_ = nullptr;
    std::array<eng::Sprite*, eatview::kRecipeRows> tools_{};
    std::array<eng::Sprite*, eatview::kRecipeRows> ingredients_{};
    std::array<eng::Vec2, eatview::kRecipeRows> toolTargets_{};        // scaled
    std::array<eng::Vec2, eatview::kRecipeRows> ingredientTargets_{};  // scaled

    // Flags of the play: mode choice, serving drag, finish, recipe card.
    bool modeChosen_ = false;
    bool serveMode_ = false;
    bool dragLock_ = false;
    bool dragging_ = false;
    bool snappingBack_ = false;
    bool delivered_ = false;
    bool recipeOpen_ = false;
    bool finished_ = false;
    bool leaving_ = false;
    int biteCount_ = 0;
};
