// Headless particle system: reads the duration from its property-list
// description and counts it down while the node runs.
#include "engine/Particle.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/Assets.h"

namespace eng {

namespace {

constexpr float kDefaultDuration = 1.0f;
// A duration of -1 (any negative value, as description files write it with
// rounding) means the system never ends by itself.
constexpr float kForever = -1.0f;

// Parses the text of a <real> or <integer> element; false when it is not a
// finite number.
bool parseNumber(const char* text, float* out) {
    if (!text) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0') return false;
    *out = static_cast<float>(v);
    return true;
}

// The value of the top-level key `key` of the property list in `path`: the
// element that follows <key>key</key> in the root dictionary.
bool readPlistNumber(const std::string& path, const char* key, float* out) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : doc.FirstChildElement("dict");
    if (!dict) return false;
    for (const tinyxml2::XMLElement* e = dict->FirstChildElement("key"); e; e = e->NextSiblingElement("key")) {
        const char* name = e->GetText();
        if (!name || std::string(name) != key) continue;
        const tinyxml2::XMLElement* value = e->NextSiblingElement();
        if (!value) return false;
        const std::string type = value->Name() ? value->Name() : "";
        if (type != "real" && type != "integer" && type != "string") return false;
        return parseNumber(value->GetText(), out);
    }
    return false;
}

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return createAutoreleased<ParticleSystemQuad>(plistFile);
}

bool ParticleSystemQuad::init(const std::string& plistFile) {
    file_ = plistFile;
    duration_ = kDefaultDuration;
    const std::string path = assets::findFile(plistFile);
    float d = 0;
    if (!path.empty() && readPlistNumber(path, "duration", &d)) duration_ = d < 0 ? kForever : d;
    elapsed_ = 0;
    active_ = true;
    return true;
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystemQuad::update(float dt) {
    if (active_) {
        if (dt > 0) elapsed_ += dt;
        if (duration_ >= 0 && elapsed_ >= static_cast<double>(duration_) - 1e-6) active_ = false;
    }
    if (!active_ && autoRemove_ && getParent()) {
        // The scheduler keeps this node alive for the rest of the callback,
        // so removing it here is safe; nothing touches members afterwards.
        removeFromParentAndCleanup(true);
    }
}

}  // namespace eng
