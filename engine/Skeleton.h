#pragma once
// A skeletal-animation node made from a skeleton JSON file and an atlas at a
// scale. Animation names and lengths come from the JSON's "animations" object
// when the file exists (length = the latest key time in the animation);
// otherwise any name is accepted with a length of 1.0 s. Time advances with
// the node's updates and pauses with the node.
#include <map>
#include <memory>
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
    // Queues `name` after the last entry of the track (or sets it when the
    // track is empty). delay > 0: it starts that many seconds after the
    // previous entry started; delay <= 0: at the previous entry's end plus
    // delay, where the end of a looping entry is the end of the loop it is
    // in when this is queued, and that of a finished entry is where it stands
    // (never before the previous entry started).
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
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    SkeletonAnimation() = default;

private:
    // Entries are held by pointer so that the pointers handed out stay valid
    // until the track is set or cleared again (an entry that a queued one
    // replaced is kept in `retired` until then).
    struct Queued {
        std::unique_ptr<TrackEntry> entry;
        double start = 0;  // seconds after the previous entry started
    };
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::vector<Queued> queued;
        std::vector<std::unique_ptr<TrackEntry>> retired;
        double currentTotal = 0;  // time the current entry has played, unwrapped
    };
    std::unique_ptr<TrackEntry> makeEntry(int track, const std::string& name, bool loop) const;
    static void advance(Track& t, double dt);
    std::string json_, atlas_;
    float scale_ = 1;
    bool namesKnown_ = false;
    std::map<std::string, float> animations_;
    std::map<int, Track> tracks_;
};

}  // namespace eng
