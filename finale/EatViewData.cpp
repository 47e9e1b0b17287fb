/*
 * Holds the constant data for showing, eating and serving the products of levels 1 to 5, with
 * small lookup functions over it. Picture names are stored as patterns plus a list of the numbers
 * they need, and fileName turns one into a real name once the caller supplies the values.
 * productPlan and biteLayout hand out pointers into constant tables, and give null when nothing
 * matches. Home points work differently: fillHomePoints copies them into a table owned by the
 * caller, and homeIndex and homePoint then find the slot, so the fill has to come first.
 */
#include "finale/EatViewData.h"

#include "frame/GameState.h"
#include "toolkit/NameFormat.h"

namespace eatview {

// ---- file names ---------------------------------------------------------------

namespace {

// Turns a selector stored in a Name into the matching number of the values passed in. The switch
// has no default label, so compilers that check enum switches can report a newly added selector; a
// value outside the listed ones falls through to 0.
int valueOf(Num n, const NameValues& v) {
    switch (n) {
        case Num::Flavour: return v.flavour;
        case Num::Vessel: return v.vessel;
        case Num::Level: return v.level;
        case Num::Category: return v.category;
        case Num::Item: return v.item;
        case Num::CreamPos: return v.creamPos;
        case Num::CreamFlavour: return v.creamFlavour;
    }
    return 0;
}

// The four overloads differ only in how many numbers the pattern takes, and store that count
// beside the selectors. Selectors must be given in the order of the placeholders:
// "R2UC%i_Use0_%i.png" with Vessel, Flavour and the values vessel 3, flavour 5 stands for
// "R2UC3_Use0_5.png". Being constexpr, they let the tables below be built at compile time. The
// pattern pointer is kept, not the text, so pass string literals.
constexpr Name name(const char* pattern) { return Name{pattern, {}, 0}; }
constexpr Name name(const char* pattern, Num a) { return Name{pattern, {a}, 1}; }
constexpr Name name(const char* pattern, Num a, Num b) { return Name{pattern, {a, b}, 2}; }
constexpr Name name(const char* pattern, Num a, Num b, Num c) { return Name{pattern, {a, b, c}, 3}; }
// Stands for a picture that a level does not have; level 2 uses it for its fourth picture.
constexpr Name kEmpty{};

}  // namespace

// Looks up each selector in the values, then formats the pattern with the results. A Name without
// a pattern gives an empty string, so callers can test the result for empty to skip a picture.
std::string fileName(const Name& n, const NameValues& values) {
    if (!n.pattern) return std::string();
    // A Name has room for three selectors, so a larger count is cut to 3 to keep the loop inside
    // both arrays.
    const int count = n.count > 3 ? 3 : n.count;
    int nums[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) nums[i] = valueOf(n.numbers[static_cast<std::size_t>(i)], values);
    // The length of a braced argument list is fixed when compiling, so each count needs a call of
    // its own.
    switch (count) {
        case 0: return name_format::format(n.pattern, {});
        case 1: return name_format::format(n.pattern, {nums[0]});
        case 2: return name_format::format(n.pattern, {nums[0], nums[1]});
        default: return name_format::format(n.pattern, {nums[0], nums[1], nums[2]});
    }
}

// ---- the product ----------------------------------------------------------------

namespace {

using R = SmallPiece::Repeat;

// Small copies, children in the order they are added.
constexpr SmallPiece kSmall1[] = {
    {name("R1V2_F%iinC_3.png", Num::Flavour), R::Once, 0, 0, false, {151, 173}, 0, 0},
    {name("R1D_Use%i_%i.png", Num::Category, Num::Item), R::Categories, 0, 5, false, {151, 200}, 0, 1},
    {name("R1UseCup_%i.png", Num::Vessel), R::Once, 0, 0, false, {151, 173}, 0, 0},
    {name("R1UseCupT.png"), R::Once, 0, 0, false, {151, 173}, 0, 0},
};
// These rows set the flag to true and leave the point empty, where the level 1 rows set it to
// false and give a point. The category range 1 to 4 equals decoFirst and decoLast in makeLevel2;
// change them together.
constexpr SmallPiece kSmall2[] = {
    {name("R2UC%i_Use0_%i.png", Num::Vessel, Num::Flavour), R::Once, 0, 0, true, {}, 0, 0},
    {name("R2UC%i_Use%i_%i.png", Num::Vessel, Num::Category, Num::Item), R::Categories, 1, 4, true, {}, 0, 0},
    {name("R2UC%iF.png", Num::Vessel), R::Once, 0, 0, true, {}, 0, 0},
};
// The cream row repeats over layers 1 to 3, and its pattern needs a cream position and a cream
// flavour besides the vessel. The shadow row comes last but carries -1 where the other rows carry
// 0.
constexpr SmallPiece kSmall3[] = {
    {name("v3_use_cream%d_pos%d_%d.png", Num::Vessel, Num::CreamPos, Num::CreamFlavour), R::CreamLayers, 1, 3, true,
     {}, 0, 0},
    {name("v3_dec_cup%i_item%i_%i.png", Num::Vessel, Num::Category, Num::Item), R::Categories, 1, 5, true, {}, 0, 0},
    {name("v3_use_cup_%i_front.png", Num::Vessel), R::Once, 0, 0, true, {}, 0, 0},
    {name("v3_use_cup_%i_shadow.png", Num::Vessel), R::Once, 0, 0, true, {}, -1, 0},
};
// Three patterns take the level as a number instead of spelling it out. With level 4,
// "v%i_cone_front.png" becomes "v4_cone_front.png", the name makeLevel4 uses for its front, so the
// values passed to fileName must have their level set.
constexpr SmallPiece kSmall4[] = {
    {name("v4_dec_scoop%i_3.png", Num::Flavour), R::Once, 0, 0, true, {}, 0, 0},
    {name("v%i_dec_item%i_%i.png", Num::Level, Num::Category, Num::Item), R::Categories, 1, 5, true, {}, 0, 0},
    {name("v%i_cone_front.png", Num::Level), R::Once, 0, 0, true, {}, 0, 0},
    {name("v%i_cone_shadow.png", Num::Level), R::Once, 0, 0, true, {}, -1, 0},
};
// Only the last pattern takes the level: with 5 it gives "R5UCupS.png", the same picture as the
// fourth one in makeLevel5.
constexpr SmallPiece kSmall5[] = {
    {name("R5V2_F%iinC_3.png", Num::Flavour), R::Once, 0, 0, true, {}, 0, 0},
    {name("R5D_Use%i_%i.png", Num::Category, Num::Item), R::Categories, 1, 5, true, {}, 0, 0},
    {name("R5UCupF_%i.png", Num::Vessel), R::Once, 0, 0, true, {}, 0, 0},
    {name("R%iUCupS.png", Num::Level), R::Once, 0, 0, true, {}, -1, 0},
};

// Differs from the other plans in placing its decorations at a fixed point instead of the centre,
// and in letting the front carry category 0. That is why decoFirst is 1 here while the small copy
// in kSmall1 runs through categories 0 to 5.
constexpr ProductPlan makeLevel1() {
    ProductPlan p;
    p.level = 1;
    p.decorations = R1DECO_NO;
    // Stores the address, not the number, so whoever reads through the plan sees the current
    // selection even though the plan itself is constant.
    p.vessel = &R1CUP_NO;
    p.back = name("R1UseCupB.png");
    p.middle = name("R1V2_F%iinC_3.png", Num::Flavour);
    p.decoration = name("R1D_Use%i_%i.png", Num::Category, Num::Item);
    p.decoFirst = 1;
    p.decoLast = 5;
    p.decoAtCentre = false;
    p.decoPosition = {151, 200};
    p.frontCarriesCategoryZero = true;
    p.front = name("R1UseCup_%i.png", Num::Vessel);
    p.fourth = name("R1UseCupT.png");
    p.fourthZ = 0;
    // A copy of the name set above, so back has to be assigned first.
    p.smallBase = p.back;
    p.small = kSmall1;
    return p;
}

// The vessel number is part of each picture name here, so flavour and decoration pictures exist
// per cone. It has four decoration categories instead of five, and no fourth picture.
constexpr ProductPlan makeLevel2() {
    ProductPlan p;
    p.level = 2;
    p.decorations = R2DECO_NO;
    p.vessel = &R2CONE_NO;
    p.back = name("R2UC%iB.png", Num::Vessel);
    p.middle = name("R2UC%i_Use0_%i.png", Num::Vessel, Num::Flavour);
    p.decoration = name("R2UC%i_Use%i_%i.png", Num::Vessel, Num::Category, Num::Item);
    p.decoFirst = 1;
    p.decoLast = 4;
    p.front = name("R2UC%iF.png", Num::Vessel);
    p.fourth = kEmpty;
    p.fourthZ = -1;
    p.smallBase = p.back;
    p.small = kSmall2;
    return p;
}

// The one plan with cream layers. Its middle pattern depends on the cream position and cream
// flavour, not on the plain flavour, so those two values must be filled in for each layer before
// fileName is called.
constexpr ProductPlan makeLevel3() {
    ProductPlan p;
    p.level = 3;
    p.decorations = R3DECO_NO;
    p.vessel = &RM_CUP_NO;
    p.back = name("v3_use_cup_%i.png", Num::Vessel);
    p.middle = name("v3_use_cream%d_pos%d_%d.png", Num::Vessel, Num::CreamPos, Num::CreamFlavour);
    p.creamLayers = true;
    // The layers use the same pattern as the middle picture; copying it keeps the two equal,
    // provided middle is set first.
    p.cream = p.middle;
    p.decoration = name("v3_dec_cup%i_item%i_%i.png", Num::Vessel, Num::Category, Num::Item);
    p.decoFirst = 1;
    p.decoLast = 5;
    p.front = name("v3_use_cup_%i_front.png", Num::Vessel);
    p.fourth = name("v3_use_cup_%i_shadow.png", Num::Vessel);
    // Uses 3 where levels 4 and 5 use -1 for their fourth picture, and where this level's own
    // small copy uses -1 for the same shadow file.
    p.fourthZ = 3;
    p.smallBase = p.back;
    p.small = kSmall3;
    return p;
}

// This level has a single cone, so its big pictures carry no vessel number.
constexpr ProductPlan makeLevel4() {
    ProductPlan p;
    p.level = 4;
    p.decorations = R4DECO_NO;
    // There is no vessel to choose, so code that reads the number through this pointer must test
    // it for null first.
    p.vessel = nullptr;
    p.back = name("v4_cone.png");
    p.middle = name("v4_dec_scoop%i_3.png", Num::Flavour);
    p.decoration = name("v4_dec_item%i_%i.png", Num::Category, Num::Item);
    p.decoFirst = 1;
    p.decoLast = 5;
    p.front = name("v4_cone_front.png");
    p.fourth = name("v4_cone_shadow.png");
    p.fourthZ = -1;
    // Written with a level placeholder, unlike back; with level 4 both give "v4_cone.png".
    p.smallBase = name("v%i_cone.png", Num::Level);
    p.small = kSmall4;
    return p;
}

// Back and front depend on the cup, but the fourth picture is shared by all cups and has a fixed
// name.
constexpr ProductPlan makeLevel5() {
    ProductPlan p;
    p.level = 5;
    p.decorations = R5DECO_NO;
    p.vessel = &R5CUP_NO;
    p.back = name("R5UCupB_%i.png", Num::Vessel);
    p.middle = name("R5V2_F%iinC_3.png", Num::Flavour);
    p.decoration = name("R5D_Use%i_%i.png", Num::Category, Num::Item);
    p.decoFirst = 1;
    p.decoLast = 5;
    p.front = name("R5UCupF_%i.png", Num::Vessel);
    p.fourth = name("R5UCupS.png");
    p.fourthZ = -1;
    p.smallBase = p.back;
    p.small = kSmall5;
    return p;
}

// The position in the array is the level minus 1, so the order of the calls matters. The plans are
// computed at compile time and are therefore ready before any code runs at start-up.
constexpr ProductPlan kProducts[] = {makeLevel1(), makeLevel2(), makeLevel3(), makeLevel4(), makeLevel5()};

}  // namespace

// Gives null for a level outside 1 to 5. Otherwise the pointer refers to the constant table, so it
// stays valid for the whole run and must not be freed; level 3 gives entry 2.
const ProductPlan* productPlan(int level) {
    if (level < 1 || level > 5) return nullptr;
    return &kProducts[level - 1];
}

// ---- home points ------------------------------------------------------------------

namespace {

constexpr eng::Vec2 kHomeLevel1{420, 336};
constexpr eng::Vec2 kHomeLevel4{384, 387};
constexpr eng::Vec2 kHomeLevel5{420, 435};
// Lies 51 below the level 4 home point (387 - 336).
constexpr float kParkedYLevel4 = 336;
// Entries 1..8 (entry 0 unused).
constexpr std::array<eng::Vec2, 9> kHomeByCone{{
    {0, 0}, {384, 490}, {384, 525}, {384, 540}, {384, 485}, {384, 535}, {384, 520}, {384, 505}, {384, 530},
}};
// Indexed by cup number in the same way, with entry 0 as filler so that no subtraction is needed.
constexpr std::array<eng::Vec2, 9> kHomeByCup{{
    {0, 0}, {384, 404}, {384, 414}, {384, 344}, {384, 382}, {384, 427}, {384, 433}, {384, 303}, {384, 362},
}};

}  // namespace

// Chooses the slot that fillHomePoints filled for the level: the cone number at level 2, the cup
// number at level 3, and slot 0 otherwise. The number is passed on unchecked; homePoint deals with
// one that is out of range.
int homeIndex(int level, int cone, int cup) {
    if (level == 2) return cone;
    if (level == 3) return cup;
    return 0;
}

// Writes only the slots the level uses: slot 0 for levels 1, 4 and 5, slots 1 to 8 for levels 2
// and 3. Other slots keep their old contents, and an unknown level changes nothing, so a table
// reused across levels can still hold points from an earlier one.
void fillHomePoints(int level, HomePoints& table) {
    switch (level) {
        case 1: table[0] = kHomeLevel1; break;
        case 4: table[0] = kHomeLevel4; break;
        case 5: table[0] = kHomeLevel5; break;
        case 2:
            for (std::size_t i = 1; i < kHomeByCone.size(); ++i) table[i] = kHomeByCone[i];
            break;
        case 3:
            for (std::size_t i = 1; i < kHomeByCup.size(); ++i) table[i] = kHomeByCup[i];
            break;
        default: break;
    }
}

// An index outside the table gives the zero vector instead of reading past the end. After a fill
// for level 2, cone 3 leads to index 3 and the point (384, 540). A slot the fill did not write is
// returned as it stands.
eng::Vec2 homePoint(const HomePoints& table, int index) {
    if (index < 0 || index >= kHomePointCount) return eng::Vec2::ZERO;
    return table[static_cast<std::size_t>(index)];
}

// Only level 4 has a parked height of its own and ignores homeY; the others park at the height
// they are given.
float parkedY(int level, float homeY) { return level == 4 ? kParkedYLevel4 : homeY; }

// ---- bite targets --------------------------------------------------------------------

namespace {

// Thirty points. The list goes down the left side, along the bottom and up the right side, and the
// last seven points lie inside that outline.
constexpr BiteLayout kLevel1{{
    {358, 485}, {334, 480}, {319, 460}, {315, 442}, {314, 428}, {315, 410},
    {301, 397}, {285, 383}, {276, 368}, {302, 358}, {334, 352}, {366, 351},
    {395, 352}, {424, 353}, {440, 360}, {424, 374}, {412, 384}, {402, 406},
    {404, 416}, {408, 431}, {406, 447}, {396, 463}, {384, 483}, {364, 457},
    {345, 441}, {343, 417}, {335, 398}, {325, 377}, {359, 371}, {385, 378},
}};
constexpr BiteLayout kLevel2Cones1And4{{
    {418, 754}, {393, 722}, {369, 691}, {347, 654}, {335, 620}, {326, 587},
    {331, 556}, {362, 529}, {399, 514}, {436, 506}, {478, 512}, {509, 544},
    {506, 577}, {491, 606}, {483, 634}, {463, 667}, {448, 698}, {438, 728},
    {413, 692}, {393, 664}, {386, 632}, {371, 596}, {382, 565}, {417, 542},
    {456, 538}, {471, 569}, {455, 604}, {437, 635}, {418, 607}, {428, 573},
}};
constexpr BiteLayout kLevel2Cone2{{
    {400, 856}, {400, 817}, {378, 783}, {352, 752}, {340, 715}, {330, 681},
    {333, 644}, {344, 614}, {392, 608}, {435, 605}, {481, 609}, {499, 632},
    {500, 656}, {496, 688}, {481, 719}, {467, 748}, {445, 782}, {431, 815},
    {409, 787}, {392, 751}, {380, 724}, {372, 691}, {365, 663}, {382, 637},
    {419, 636}, {455, 635}, {464, 668}, {426, 671}, {412, 701}, {428, 751},
}};
constexpr BiteLayout kLevel2Cone3{{
    {409, 885}, {398, 839}, {375, 797}, {346, 759}, {336, 722}, {323, 681},
    {319, 638}, {338, 609}, {385, 602}, {431, 601}, {477, 606}, {514, 610},
    {519, 648}, {517, 687}, {500, 727}, {471, 766}, {451, 800}, {437, 838},
    {420, 863}, {413, 805}, {394, 767}, {380, 732}, {366, 696}, {370, 658},
    {401, 642}, {444, 637}, {481, 655}, {464, 701}, {436, 728}, {427, 689},
}};
constexpr BiteLayout kLevel2Cone5{{
    {404, 875}, {402, 836}, {390, 801}, {369, 774}, {342, 742}, {329, 702},
    {318, 659}, {315, 624}, {317, 585}, {350, 566}, {383, 593}, {428, 584},
    {464, 569}, {501, 593}, {537, 583}, {528, 629}, {513, 669}, {500, 705},
    {491, 739}, {465, 771}, {444, 808}, {439, 848}, {420, 774}, {384, 754},
    {373, 715}, {358, 677}, {358, 637}, {402, 629}, {446, 629}, {450, 681},
}};
// Ordered differently from the other cones: it starts near the middle at (415, 654) and works
// outwards, with the last points near the lower edge and sides.
constexpr BiteLayout kLevel2Cone6{{
    {415, 654}, {410, 691}, {449, 679}, {451, 653}, {442, 618}, {397, 612},
    {365, 642}, {362, 680}, {378, 718}, {421, 731}, {466, 711}, {491, 679},
    {494, 641}, {484, 600}, {445, 581}, {402, 575}, {361, 589}, {334, 618},
    {316, 646}, {322, 684}, {341, 727}, {377, 754}, {410, 776}, {443, 799},
    {505, 552}, {436, 548}, {382, 546}, {312, 562}, {302, 601}, {529, 600},
}};
constexpr BiteLayout kLevel2Cone7{{
    {417, 802}, {401, 765}, {381, 732}, {380, 729}, {349, 696}, {330, 662},
    {328, 625}, {315, 588}, {315, 557}, {364, 547}, {419, 544}, {467, 548},
    {518, 549}, {520, 591}, {505, 629}, {496, 669}, {470, 703}, {442, 746},
    {417, 709}, {392, 677}, {385, 643}, {374, 615}, {368, 579}, {419, 580},
    {476, 585}, {469, 623}, {450, 658}, {431, 619}, {440, 781}, {468, 732},
}};
constexpr BiteLayout kLevel2Cone8{{
    {412, 862}, {403, 815}, {379, 778}, {353, 748}, {353, 748}, {335, 710},
    {322, 672}, {314, 636}, {318, 593}, {357, 576}, {407, 570}, {459, 573},
    {507, 584}, {526, 618}, {519, 661}, {499, 701}, {479, 737}, {457, 779},
    {440, 812}, {414, 757}, {386, 726}, {365, 688}, {357, 650}, {357, 613},
    {403, 601}, {451, 606}, {487, 625}, {442, 714}, {463, 679}, {422, 660},
}};
constexpr BiteLayout kLevel3Cup1{{
    {370, 503}, {332, 474}, {308, 435}, {294, 395}, {292, 356}, {313, 322},
    {354, 299}, {406, 296}, {447, 326}, {447, 363}, {427, 404}, {415, 451},
    {401, 481}, {368, 459}, {350, 419}, {334, 381}, {343, 345}, {381, 328},
    {409, 352}, {398, 386}, {370, 369}, {372, 401}, {393, 427}, {286, 334},
    {326, 296}, {446, 434}, {458, 393}, {396, 518}, {337, 500}, {312, 460},
}};
constexpr BiteLayout kLevel3Cup2{{
    {482, 595}, {452, 569}, {418, 562}, {400, 538}, {365, 535}, {340, 512},
    {333, 482}, {346, 450}, {384, 437}, {386, 410}, {398, 383}, {406, 363},
    {426, 383}, {432, 410}, {434, 437}, {471, 450}, {488, 477}, {501, 503},
    {502, 532}, {484, 563}, {462, 534}, {466, 505}, {444, 473}, {405, 466},
    {373, 474}, {378, 504}, {411, 517}, {437, 540}, {437, 504}, {410, 486},
}};
// Much wider than tall, with x from 190 to 596 and y from 222 to 410. The list follows the top
// edge from left to right, returns along the bottom, then fills the inside.
constexpr BiteLayout kLevel3Cup3{{
    {190, 392}, {239, 410}, {286, 394}, {333, 385}, {372, 351}, {424, 356},
    {466, 378}, {507, 410}, {549, 384}, {596, 390}, {536, 342}, {509, 309},
    {479, 274}, {451, 237}, {398, 222}, {344, 225}, {302, 246}, {274, 276},
    {252, 308}, {231, 344}, {244, 379}, {282, 353}, {295, 314}, {328, 285},
    {364, 265}, {416, 266}, {454, 301}, {478, 344}, {409, 315}, {355, 315},
}};
constexpr BiteLayout kLevel3Cup4{{
    {295, 450}, {274, 421}, {268, 389}, {291, 360}, {325, 344}, {368, 331},
    {405, 329}, {446, 345}, {473, 373}, {490, 406}, {488, 440}, {473, 475},
    {476, 503}, {437, 470}, {412, 451}, {383, 428}, {339, 447}, {323, 414},
    {310, 385}, {342, 375}, {383, 362}, {417, 374}, {444, 397}, {451, 430},
    {415, 414}, {384, 393}, {352, 408}, {397, 456}, {315, 457}, {457, 449},
}};
constexpr BiteLayout kLevel3Cup5{{
    {464, 579}, {436, 554}, {398, 546}, {361, 540}, {326, 534}, {306, 507},
    {312, 477}, {328, 444}, {350, 415}, {367, 389}, {387, 372}, {417, 403},
    {446, 435}, {466, 472}, {477, 509}, {469, 537}, {435, 514}, {395, 512},
    {357, 505}, {360, 464}, {377, 437}, {397, 421}, {418, 451}, {433, 484},
    {396, 475}, {351, 486}, {342, 550}, {420, 528}, {387, 492}, {481, 485},
}};
constexpr BiteLayout kLevel3Cup6{{
    {430, 598}, {393, 568}, {355, 550}, {339, 517}, {341, 481}, {344, 437},
    {346, 399}, {347, 363}, {352, 325}, {385, 310}, {423, 317}, {430, 344},
    {428, 369}, {420, 403}, {428, 437}, {435, 469}, {443, 502}, {434, 542},
    {393, 530}, {392, 497}, {389, 460}, {387, 425}, {384, 382}, {387, 348},
    {366, 512}, {363, 461}, {422, 511}, {431, 577}, {327, 497}, {328, 453},
}};
constexpr BiteLayout kLevel3Cup7{{
    {175, 326}, {209, 361}, {245, 343}, {292, 342}, {346, 334}, {391, 339},
    {435, 350}, {485, 362}, {523, 378}, {521, 337}, {565, 320}, {518, 297},
    {496, 261}, {461, 236}, {421, 226}, {378, 222}, {330, 224}, {276, 225},
    {231, 251}, {204, 282}, {216, 321}, {257, 307}, {255, 272}, {310, 259},
    {373, 258}, {422, 282}, {469, 304}, {447, 266}, {335, 303}, {384, 300},
}};
constexpr BiteLayout kLevel3Cup8{{
    {321, 397}, {217, 443}, {257, 453}, {308, 461}, {357, 457}, {401, 453},
    {451, 454}, {490, 466}, {526, 483}, {545, 452}, {573, 437}, {539, 397},
    {503, 366}, {466, 340}, {441, 301}, {388, 292}, {344, 312}, {315, 342},
    {286, 377}, {252, 409}, {300, 425}, {351, 426}, {404, 416}, {457, 416},
    {506, 429}, {455, 377}, {414, 340}, {400, 380}, {370, 350}, {348, 384},
}};
constexpr BiteLayout kLevel4{{
    {391, 440}, {358, 415}, {349, 382}, {318, 355}, {298, 328}, {301, 297},
    {346, 291}, {389, 293}, {432, 296}, {477, 302}, {467, 337}, {451, 367},
    {452, 391}, {460, 422}, {468, 437}, {423, 434}, {399, 443}, {388, 410},
    {377, 376}, {350, 347}, {336, 321}, {384, 325}, {427, 326}, {417, 357},
    {386, 350}, {406, 382}, {432, 403}, {407, 309}, {304, 344}, {453, 313},
}};
constexpr BiteLayout kLevel5{{
    {415, 545}, {379, 518}, {369, 478}, {351, 438}, {323, 408}, {326, 375},
    {363, 365}, {400, 365}, {455, 365}, {505, 373}, {536, 396}, {504, 424},
    {463, 444}, {458, 477}, {449, 513}, {413, 500}, {404, 462}, {385, 440},
    {369, 401}, {413, 396}, {457, 402}, {486, 398}, {429, 428}, {430, 469},
    {445, 541}, {469, 512}, {478, 483}, {520, 454}, {356, 500}, {328, 433},
}};

// Level 2: cones 1 and 4 share one layout.
const BiteLayout* const kByCone[8] = {
    &kLevel2Cones1And4, &kLevel2Cone2, &kLevel2Cone3, &kLevel2Cones1And4,
    &kLevel2Cone5,      &kLevel2Cone6, &kLevel2Cone7, &kLevel2Cone8,
};
// Each cup has its own layout, stored at the cup number minus 1.
const BiteLayout* const kByCup[8] = {
    &kLevel3Cup1, &kLevel3Cup2, &kLevel3Cup3, &kLevel3Cup4, &kLevel3Cup5, &kLevel3Cup6, &kLevel3Cup7, &kLevel3Cup8,
};

// Taking the table as a reference to an array of exactly 8 makes the compiler reject one of
// another size, so the range check here always fits. Numbers start at 1: cone 4 reads entry 3, the
// layout it shares with cone 1.
const BiteLayout* pick(const BiteLayout* const (&table)[8], int number) {
    if (number < 1 || number > 8) return nullptr;
    return table[number - 1];
}

}  // namespace

// The cone matters only at level 2 and the cup only at level 3; elsewhere both are ignored. An
// unknown level, or a number outside 1 to 8 where it matters, gives null, so check the result
// before using it.
const BiteLayout* biteLayout(int level, int cone, int cup) {
    switch (level) {
        case 1: return &kLevel1;
        case 2: return pick(kByCone, cone);
        case 3: return pick(kByCup, cup);
        case 4: return &kLevel4;
        case 5: return &kLevel5;
        default: return nullptr;
    }
}

// ---- eating ------------------------------------------------------------------------

bool bakesWholeProduct(int level) { return level == 2 || level == 4; }

// ---- serving ----------------------------------------------------------------------

HandOver handOver(int level) {
    // Every level gets a value here, so unlike the plan and layout lookups there is no failure
    // result to test for.
    switch (level) {
        case 2: return HandOver{0.2f, 30};
        case 3: return HandOver{0.4f, 50};
        case 5: return HandOver{0.4f, 30};
        default: return HandOver{0.4f, 0};  // levels 1 and 4, and any other value
    }
}

// ---- recipe card ------------------------------------------------------------------

const RecipeRows& recipeRows() {
    // Static, so the returned reference stays valid after the call. Each of the six rows holds two
    // points, and the rows go from high y to low.
    static constexpr RecipeRows kRows{{
        {{228, 749}, {364, 740}},
        {{228, 686}, {376, 656}},
        {{226, 590}, {352, 585}},
        {{227, 509}, {389, 506}},
        {{222, 438}, {354, 430}},
        {{223, 369}, {378, 352}},
    }};
    return kRows;
}

// The number goes into the name unchecked: 2 gives "R1_reciepe_tool_2.png". The spelling in the
// pattern is part of the file name requested, so altering it here asks for a different file.
std::string recipeToolImage(int number) { return name_format::format("R1_reciepe_tool_%i.png", {number}); }
std::string recipeIngredientImage(int number) { return name_format::format("R1_reciepe_use_%i.png", {number}); }

}  // namespace eatview
