// The product rebuilt from the shared game state: the back, middle, front
// and fourth parts that the player eats or serves, and the small copy that
// the recipe card shows. Which images, in which order, comes from the
// level's row of the product table (EatViewData.h).
#include <string>

#include "engine/Sprite.h"
#include "finale/Eat_View.h"
#include "finale/EatViewData.h"
#include "frame/GameState.h"
#include "toolkit/GeneratorClass.h"

namespace {

constexpr float kSmallCopyScale = 0.7f;
constexpr int kCreamLayers = 3;                    // level 3: cream layers 1..3
constexpr int kDecorationSlots = 10;               // entries of a decoration array

eng::Vec2 scaled(float x, float y) { return eng::Vec2(x * SCALE_RATIO_X, y * SCALE_RATIO_Y); }

// A sprite of `file` (an empty sprite for ""), added to `parent` at `z`.
eng::Sprite* addPiece(eng::Node* parent, const std::string& file, eng::Vec2 at, int z) {
    if (!parent) return nullptr;
    eng::Sprite* sprite = file.empty() ? eng::Sprite::create() : eng::Sprite::create(file);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

// The item chosen in a category, 0 when the category is outside the array.
int itemOf(const int* decorations, int category) {
    if (!decorations || category < 0 || category >= kDecorationSlots) return 0;
    return decorations[category];
}

// Level 3's flavour of cream layer 1..3.
int creamFlavour(int layer) {
    if (layer < 1 || layer > kCreamLayers) return 0;
    return SELECTED_FLAVOUR[layer];
}

}  // namespace

void Eat_View::buildProduct() {
    const int level = LEVEL;
    const eatview::ProductPlan* plan = eatview::productPlan(level);
    if (!plan) return;  // no level, no product

    // 1. Home index and home points (scaled).
    homeIndex_ = eatview::homeIndex(level, R2CONE_NO, RM_CUP_NO);
    eatview::HomePoints design{};
    eatview::fillHomePoints(level, design);
    for (std::size_t i = 0; i < homePoints_.size(); ++i) homePoints_[i] = scaled(design[i].x, design[i].y);
    const eng::Vec2 designHome = eatview::homePoint(design, homeIndex_);
    const eng::Vec2 parked = scaled(eatview::kParkedX, eatview::parkedY(level, designHome.y));

    eatview::NameValues values;
    values.flavour = flavor_no;
    values.vessel = plan->vessel ? *plan->vessel : 0;
    values.level = level;
    const float sr = SCALE_RATIO;

    // 2. Back part.
    backPart_ = addPiece(this, eatview::fileName(plan->back, values), parked, 0);
    if (backPart_) backPart_->setScale(sr);

    // 3. Small copy, off screen until the recipe card brings it in.
    smallCopy_ = addPiece(this, eatview::fileName(plan->smallBase, values),
                          scaled(Eat_View::kSmallCopyParking.x, Eat_View::kSmallCopyParking.y), kSmallCopyZ);
    if (smallCopy_) {
        smallCopy_->setScale(kSmallCopyScale * sr);
        const eng::Vec2 centre = Gen.GetCenter(smallCopy_);
        for (const eatview::SmallPiece& piece : plan->small) {
            const eng::Vec2 at = piece.atCentre ? centre : piece.position;
            switch (piece.repeat) {
                case eatview::SmallPiece::Repeat::Once:
                    addPiece(smallCopy_, eatview::fileName(piece.name, values), at, piece.z);
                    break;
                case eatview::SmallPiece::Repeat::Categories:
                    for (int k = piece.first; k <= piece.last; ++k) {
                        eatview::NameValues v = values;
                        v.category = k;
                        v.item = itemOf(plan->decorations, k);
                        if (v.item == 0) continue;
                        addPiece(smallCopy_, eatview::fileName(piece.name, v), at,
                                 k == 0 ? piece.categoryZeroZ : piece.z);
                    }
                    break;
                case eatview::SmallPiece::Repeat::CreamLayers:
                    for (int p = piece.first; p <= piece.last; ++p) {
                        eatview::NameValues v = values;
                        v.creamPos = p;
                        v.creamFlavour = creamFlavour(p);
                        addPiece(smallCopy_, eatview::fileName(piece.name, v), at, piece.z);
                    }
                    break;
            }
        }
    }

    // 4. Middle part: the ice cream, carrying level 3's upper cream layers
    //    and the decorations.
    {
        eatview::NameValues v = values;
        v.creamPos = 1;
        v.creamFlavour = creamFlavour(1);
        middlePart_ = addPiece(this, eatview::fileName(plan->middle, v), parked, 0);
    }
    if (middlePart_) {
        middlePart_->setScale(sr);
        const eng::Vec2 centre = Gen.GetCenter(middlePart_);
        if (plan->creamLayers) {
            for (int p = 2; p <= kCreamLayers; ++p) {
                eatview::NameValues v = values;
                v.creamPos = p;
                v.creamFlavour = creamFlavour(p);
                addPiece(middlePart_, eatview::fileName(plan->cream, v), centre, 0);
            }
        }
        for (int k = plan->decoFirst; k <= plan->decoLast; ++k) {
            eatview::NameValues v = values;
            v.category = k;
            v.item = itemOf(plan->decorations, k);
            if (v.item == 0) continue;
            decorations_[static_cast<std::size_t>(k)] = addPiece(
                middlePart_, eatview::fileName(plan->decoration, v), plan->decoAtCentre ? centre : plan->decoPosition, 0);
        }
    }

    // 5. Front part, with level 1's category 0 and the fourth part.
    frontPart_ = addPiece(this, eatview::fileName(plan->front, values), parked, kFrontPartZ);
    if (frontPart_) {
        frontPart_->setScale(sr);
        if (plan->frontCarriesCategoryZero) {
            eatview::NameValues v = values;
            v.category = 0;
            v.item = itemOf(plan->decorations, 0);
            if (v.item != 0)
                decorations_[0] = addPiece(frontPart_, eatview::fileName(plan->decoration, v),
                                           plan->decoAtCentre ? Gen.GetCenter(frontPart_) : plan->decoPosition, 0);
        }
        fourthPart_ = addPiece(frontPart_, eatview::fileName(plan->fourth, values), Gen.GetCenter(frontPart_),
                               plan->fourthZ);
    }
}
