#pragma once
// A particle system made from a description file (property-list XML). The
// headless system keeps its file, duration and position type; it counts down
// its duration while running and, with auto-remove on (the default), removes
// itself from its parent when done. A duration of -1 runs forever. When the
// file is missing or has no "duration" key the duration is 1.0 s.
#include <string>

#include "engine/Node.h"

namespace eng {

class ParticleSystemQuad : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static ParticleSystemQuad* create(const std::string& plistFile);
    bool init(const std::string& plistFile);
    const std::string& getFile() const { return file_; }
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    bool isActive() const { return active_; }
    void stopSystem() { active_ = false; }
    void resetSystem() { active_ = true; elapsed_ = 0; }
    void update(float dt) override;
    void onEnter() override;
    const char* typeName() const override { return "ParticleSystemQuad"; }

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    ParticleSystemQuad() = default;

private:
    std::string file_;
    float duration_ = 1.0f;
    double elapsed_ = 0;
    PositionType positionType_ = PositionType::FREE;
    bool autoRemove_ = true;
    bool active_ = true;
};

}  // namespace eng
