#pragma once
// A skeletal-animation node made from a skeleton JSON file and an atlas at a
// scale. Animation names and lengths come from the JSON's "animations" object
// when the file exists (length = the latest key time in the animation);
// otherwise any name is accepted with a length of 1.0 s. Time advances with
// the node's updates and pauses with the node.
#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

struct TrackEntry {
    std::string animation;
    bool loop = false;
    float animationEnd = 0;  // the animation's length in seconds
    double trackTime = 0;
    int trackIndex = 0;
    float getAnimationEnd() const { return animationEnd; }
    float getTrackTime() const { return static_cast<float>(trackTime); }
    bool isComplete() const { return trackTime >= animationEnd; }
};

class SkeletonAnimation : public Node {
public:
    static SkeletonAnimation* createWithJsonFile(const std::string& json, const std::string& atlas,
                                                 float scale = 1.0f);
    bool init(const std::string& json, const std::string& atlas, float scale);
    // Null for a name the skeleton does not have (when its names are known).
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track = 0);
    void clearTrack(int track = 0);
    void clearTracks();
    bool hasAnimation(const std::string& name) const;
    float animationLength(const std::string& name) const;  // -1 when unknown
    const std::string& getJsonFile() const { return json_; }
    float getSkeletonScale() const { return scale_; }
    void update(float dt) override;
    void onEnter() override;
    const char* typeName() const override { return "SkeletonAnimation"; }

protected:
    SkeletonAnimation() = default;

private:
    struct Track {
        TrackEntry current;
        bool active = false;
        std::vector<std::pair<TrackEntry, float>> queued;
    };
    std::string json_, atlas_;
    float scale_ = 1;
    bool namesKnown_ = false;
    std::map<std::string, float> animations_;
    std::map<int, Track> tracks_;
};

}  // namespace eng
