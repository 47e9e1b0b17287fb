#pragma once
// Data tables of the finale scene (Eat_View): the bite-target layouts, the
// product's home points and the file-name patterns of the rebuilt product
// and of its small copy, one row per level. The scene's code walks these
// tables; nothing here builds nodes.
//
// Every lookup takes the raw values of the shared game state (level, cone,
// cup) and checks them: a value outside its range finds nothing (a null
// pointer, or the unfilled home point (0, 0)), never a neighbouring entry.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/Types.h"

namespace eatview {

// ---- file names ---------------------------------------------------------------

// What a number of a pattern stands for.
enum class Num : std::uint8_t {
    Flavour,       // flavor_no
    Vessel,        // the level's cup or cone number (R1CUP_NO, R2CONE_NO, RM_CUP_NO, R5CUP_NO)
    Level,         // LEVEL
    Category,      // the decoration category being drawn
    Item,          // the item chosen in that category
    CreamPos,      // level 3: the cream layer 1..3
    CreamFlavour,  // level 3: SELECTED_FLAVOUR of that layer
};

// A pattern and the numbers it is filled with, in order. A null pattern
// stands for an empty sprite (no image).
struct Name {
    const char* pattern = nullptr;
    std::array<Num, 3> numbers{};
    std::uint8_t count = 0;
};

// The values the numbers are read from.
struct NameValues {
    int flavour = 0;
    int vessel = 0;
    int level = 0;
    int category = 0;
    int item = 0;
    int creamPos = 0;
    int creamFlavour = 0;
};

// The file name of `name` for `values` ("" for a null pattern).
std::string fileName(const Name& name, const NameValues& values);

// ---- the product ----------------------------------------------------------------

// A child of the small copy. `repeat` says how many it stands for: one, one
// per drawn decoration category (first..last, those whose item is not 0),
// or one per cream layer (first..last).
struct SmallPiece {
    enum class Repeat : std::uint8_t { Once, Categories, CreamLayers };
    Name name;
    Repeat repeat = Repeat::Once;
    int first = 0, last = 0;
    bool atCentre = true;     // at the base's centre, or at `position`
    eng::Vec2 position{};     // unscaled, in the base's own space
    int z = 0;
    int categoryZeroZ = 0;    // z of category 0 (Categories only)
};

struct ProductPlan {
    int level = 0;
    // Globals read: the decoration array (entries first..last) and the cup
    // or cone number (null in level 4, which has one cone).
    const int* decorations = nullptr;
    const int* vessel = nullptr;

    Name back;
    Name middle;
    // Level 3: the middle part is cream layer 1; layers 2 and 3 are its
    // children at its centre, added before the decorations.
    bool creamLayers = false;
    Name cream;
    // Decorations of the middle part, categories decoFirst..decoLast, at the
    // middle part's centre or at `decoPosition` (unscaled, its own space).
    Name decoration;
    int decoFirst = 0, decoLast = 0;
    bool decoAtCentre = true;
    eng::Vec2 decoPosition{};
    // Level 1: category 0's decoration hangs on the front part.
    bool frontCarriesCategoryZero = false;
    Name front;
    // The fourth part: a child of the front part at its centre.
    Name fourth;
    int fourthZ = 0;

    // The small copy: its base image and its children, in order.
    Name smallBase;
    std::span<const SmallPiece> small;
};

// The product of a level 1..5; null for any other level.
const ProductPlan* productPlan(int level);

// ---- home points ------------------------------------------------------------------

// The home-point table of the scene: ten points, (0, 0) unless filled.
inline constexpr int kHomePointCount = 10;
using HomePoints = std::array<eng::Vec2, kHomePointCount>;

// The home index of a level: 0 in levels 1, 4 and 5, the cone or cup
// number in levels 2 and 3 (as given; check it with homePoint).
int homeIndex(int level, int cone, int cup);
// Fills the table for a level (design units; the caller scales): entry 0 in
// levels 1, 4, 5, entries 1..8 in levels 2 and 3; nothing for other levels.
void fillHomePoints(int level, HomePoints& table);
// The table entry at `index`, or (0, 0) when the index is outside 0..9.
eng::Vec2 homePoint(const HomePoints& table, int index);
// The design y at which the product waits off screen in a level: its home
// point's y, except in level 4 (336).
float parkedY(int level, float homeY);
// The design x of that waiting point.
inline constexpr float kParkedX = 1300;

// ---- bite targets --------------------------------------------------------------------

inline constexpr int kBiteTargetCount = 50;
inline constexpr int kPlacedTargetCount = 30;  // targets 1..30 get a layout point
using BiteLayout = std::array<eng::Vec2, kPlacedTargetCount>;

// The layout for a level and its cone (level 2) or cup (level 3), in design
// units; null when the level is not 1..5 or, in levels 2 and 3, the cone or
// cup is not 1..8.
const BiteLayout* biteLayout(int level, int cone, int cup);

// ---- eating ------------------------------------------------------------------------

// Whether the eating canvas takes the whole product (the cones of levels 2
// and 4: back, middle and front part) or only the ice cream of a cup (the
// middle part, levels 1, 3 and 5 and any other value).
bool bakesWholeProduct(int level);

// ---- serving ----------------------------------------------------------------------

// The product in the character's hold: the uniform scale it shrinks to (a
// factor of SCALE_RATIO) and how much higher than the hold point it stands
// (design units).
struct HandOver {
    float scale = 0.4f;
    float rise = 0;
};
// The hand-over of a level; levels outside 1..5 take the default.
HandOver handOver(int level);

// ---- recipe card ------------------------------------------------------------------

// The card shows six tools and six ingredients; row i holds the design
// points that tool i and ingredient i move to.
inline constexpr int kRecipeRows = 6;
struct RecipeRow {
    eng::Vec2 tool;
    eng::Vec2 ingredient;
};
using RecipeRows = std::array<RecipeRow, kRecipeRows>;
const RecipeRows& recipeRows();
// The image of tool or ingredient 1..6 (the same files in every level).
std::string recipeToolImage(int number);
std::string recipeIngredientImage(int number);

}  // namespace eatview
