/*
 * Stores what the rasteriser reads when it draws the timer in place of its sprite; midpoint and
 * change rate are kept as given and clamped to 0..1 only at drawing.
 */
#pragma once
// A bar-type progress timer that shows part of a sprite.
#include "engine/Node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };
    static ProgressTimer* create(Sprite* sprite);
    bool init(Sprite* sprite);
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setMidpoint(const Vec2& m) { midpoint_ = m; }
    const Vec2& getMidpoint() const { return midpoint_; }
    // For BAR only: at 25 percent, a rate of 1 shows a quarter of that axis, a rate of 0 all of
    // it.
    void setBarChangeRate(const Vec2& r) { changeRate_ = r; }
    const Vec2& getBarChangeRate() const { return changeRate_; }
    // Clamped to 0..100.
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_; }
    const char* typeName() const override { return "ProgressTimer"; }

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    ProgressTimer() = default;
    ~ProgressTimer() override;

private:
    // Retained in init and released by the destructor; when null, nothing is drawn.
    Sprite* sprite_ = nullptr;
    Type type_ = Type::RADIAL;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1, 1};
    float percentage_ = 0;
};

}  // namespace eng
