// Headless skeletal animation: animation names and lengths from the skeleton
// JSON, track entries whose time advances with the node's updates.
#include "engine/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Assets.h"

namespace eng {

namespace {

constexpr float kUnknownLength = 1.0f;  // length of every name when the file is missing
constexpr double kEpsilon = 1e-6;

// The latest "time" value anywhere inside `anim` (0 when it has none).
// Timelines nest in objects and arrays (bones -> bone -> timeline -> keys),
// so the walk is generic and iterative.
float latestKeyTime(const nlohmann::json& anim) {
    double latest = 0;
    std::vector<const nlohmann::json*> stack{&anim};
    while (!stack.empty()) {
        const nlohmann::json* j = stack.back();
        stack.pop_back();
        if (j->is_object()) {
            for (auto it = j->begin(); it != j->end(); ++it) {
                if (it.key() == "time" && it.value().is_number()) {
                    double t = it.value().get<double>();
                    if (std::isfinite(t)) latest = std::max(latest, t);
                } else if (it.value().is_structured()) {
                    stack.push_back(&it.value());
                }
            }
        } else if (j->is_array()) {
            for (const auto& v : *j)
                if (v.is_structured()) stack.push_back(&v);
        }
    }
    return static_cast<float>(latest);
}

// Sets the entry's visible time from the time it has played in all.
void setEntryTime(TrackEntry& e, double total) {
    const double end = e.animationEnd;
    if (!e.loop) {
        e.trackTime = total >= end - kEpsilon ? end : total;
    } else if (end > 0) {
        double t = std::fmod(total, end);
        if (t < 0) t = 0;
        if (t > end - kEpsilon) t = 0;
        e.trackTime = t;
    } else {
        e.trackTime = 0;
    }
}

}  // namespace

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& json, const std::string& atlas,
                                                         float scale) {
    return createAutoreleased<SkeletonAnimation>(json, atlas, scale);
}

bool SkeletonAnimation::init(const std::string& json, const std::string& atlas, float scale) {
    json_ = json;
    atlas_ = atlas;
    scale_ = scale;
    namesKnown_ = false;
    animations_.clear();
    const std::string path = assets::findFile(json);
    if (path.empty()) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    // A file that does not parse, or has no "animations" object, leaves the
    // names unknown: any name is accepted, as for a missing file.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return true;
    auto anims = doc.find("animations");
    if (anims == doc.end() || !anims->is_object()) return true;
    namesKnown_ = true;
    for (auto it = anims->begin(); it != anims->end(); ++it) animations_[it.key()] = latestKeyTime(it.value());
    return true;
}

bool SkeletonAnimation::hasAnimation(const std::string& name) const {
    return !namesKnown_ || animations_.count(name) > 0;
}

float SkeletonAnimation::animationLength(const std::string& name) const {
    if (!namesKnown_) return kUnknownLength;
    auto it = animations_.find(name);
    return it == animations_.end() ? -1.0f : it->second;
}

std::unique_ptr<TrackEntry> SkeletonAnimation::makeEntry(int track, const std::string& name, bool loop) const {
    if (track < 0 || !hasAnimation(name)) return nullptr;
    auto e = std::make_unique<TrackEntry>();
    e->animation = name;
    e->loop = loop;
    e->animationEnd = animationLength(name);
    e->trackTime = 0;
    e->trackIndex = track;
    return e;
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    std::unique_ptr<TrackEntry> e = makeEntry(track, name, loop);
    if (!e) return nullptr;
    Track& t = tracks_[track];
    t.queued.clear();
    t.retired.clear();
    t.current = std::move(e);
    t.currentTotal = 0;
    return t.current.get();
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    std::unique_ptr<TrackEntry> e = makeEntry(track, name, loop);
    if (!e) return nullptr;
    Track& t = tracks_[track];
    if (!t.current) {
        t.current = std::move(e);
        t.currentTotal = 0;
        return t.current.get();
    }
    // When the new entry starts, counted from the start of the one before it
    // (the current entry, or the last queued one, which has not played yet).
    const TrackEntry& previous = t.queued.empty() ? *t.current : *t.queued.back().entry;
    const double played = t.queued.empty() ? t.currentTotal : 0.0;
    double start = std::isfinite(delay) ? delay : 0.0;
    if (start <= 0) {
        const double length = previous.animationEnd;
        if (length <= 0)
            start += played;
        else if (previous.loop)
            start += length * (1.0 + std::floor(played / length + kEpsilon));
        else
            start += std::max(length, played);
        start = std::max(0.0, start);
    }
    TrackEntry* raw = e.get();
    t.queued.push_back(Queued{std::move(e), start});
    return raw;
}

TrackEntry* SkeletonAnimation::getCurrent(int track) {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? nullptr : it->second.current.get();
}

void SkeletonAnimation::clearTrack(int track) {
    auto it = tracks_.find(track);
    if (it == tracks_.end()) return;
    it->second.current.reset();
    it->second.queued.clear();
    it->second.retired.clear();
    it->second.currentTotal = 0;
}

void SkeletonAnimation::clearTracks() {
    for (auto& [index, t] : tracks_) clearTrack(index);
}

void SkeletonAnimation::advance(Track& t, double dt) {
    double remaining = dt;
    while (t.current) {
        if (!t.queued.empty()) {
            const double start = t.queued.front().start;
            if (t.currentTotal + remaining >= start - kEpsilon) {
                // The queued entry takes over; time left over carries into it.
                remaining = std::max(0.0, remaining - std::max(0.0, start - t.currentTotal));
                setEntryTime(*t.current, std::max(t.currentTotal, start));
                t.retired.push_back(std::move(t.current));
                t.current = std::move(t.queued.front().entry);
                t.queued.erase(t.queued.begin());
                t.currentTotal = 0;
                setEntryTime(*t.current, 0);
                continue;
            }
        }
        t.currentTotal += remaining;
        setEntryTime(*t.current, t.currentTotal);
        return;
    }
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::update(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    for (auto& [index, t] : tracks_) advance(t, dt);
}

}  // namespace eng
