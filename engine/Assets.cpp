/*
 * Turns file names into images, sizes and sound durations through one process-wide catalogue. An
 * image request tries the cache, then a PNG on disk, then the size table, and caches whichever
 * result it gets. The two text tables are read on first need and read again after clearCache,
 * which a change of directory also triggers. Nothing here takes a lock, so concurrent callers have
 * to synchronize themselves.
 */
#include "engine/Assets.h"

#include <png.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <sstream>

namespace eng {
namespace assets {
namespace {
constexpr Size kFallbackSize{100, 100};

// The loaded flags are separate from the maps so that a missing or empty table file is not
// reopened on every lookup.
struct Catalogue {
    std::string dir;
    bool dirSet = false;
    std::unordered_map<std::string, Image> images;
    bool sizesLoaded = false;
    std::unordered_map<std::string, Size> sizes;
    Size defaultSize = kFallbackSize;
    bool durationsLoaded = false;
    std::unordered_map<std::string, float> durations;
};

Catalogue& cat() {
    // Never destroyed: sprites freed during static destruction at exit may
    // still look images up.
    static Catalogue* c = new Catalogue();
    return *c;
}

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Splits "NAME WITH BLANKS N1 N2 ..." into the name and its `count` trailing
// numbers. False when the line does not have that shape.
bool splitLine(const std::string& raw, std::size_t count, std::string& name, std::vector<float>& nums) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return false;
    nums.assign(count, 0);
    std::size_t end = line.size();
    // Numbers are taken from the right, which is what lets the name contain blanks. With count 2,
    // "big tree.png 64 32" stores 32 in nums[1], then 64 in nums[0], and leaves "big tree.png".
    for (std::size_t k = count; k-- > 0;) {
        std::size_t sp = line.find_last_of(" \t", end - 1);
        if (sp == std::string::npos) return false;
        std::string tok = line.substr(sp + 1, end - sp - 1);
        char* stop = nullptr;
        float v = std::strtof(tok.c_str(), &stop);
        // The whole token must be a number, so "12px" fails; zero is accepted. On failure nums may
        // be partly filled.
        if (tok.empty() || !stop || *stop != '\0' || !std::isfinite(v) || v < 0) return false;
        nums[k] = v;
        end = sp;
        while (end > 0 && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
        if (end == 0) return false;
    }
    name = trim(line.substr(0, end));
    return !name.empty();
}

void loadSizes() {
    Catalogue& c = cat();
    if (c.sizesLoaded) return;
    c.sizesLoaded = true;
    c.sizes.clear();
    // Without this reset, a "*" size from an earlier load would outlive the line that set it.
    c.defaultSize = kFallbackSize;
    std::ifstream in(assetDirectory() + "/image-sizes.txt");
    std::string line, name;
    std::vector<float> nums;
    while (std::getline(in, line)) {
        if (!splitLine(line, 2, name, nums)) continue;
        if (name == "*")
            c.defaultSize = Size(nums[0], nums[1]);
        else
            c.sizes[name] = Size(nums[0], nums[1]);
    }
}

void loadDurations() {
    Catalogue& c = cat();
    if (c.durationsLoaded) return;
    c.durationsLoaded = true;
    c.durations.clear();
    std::ifstream in(assetDirectory() + "/sound-durations.txt");
    std::string line, name;
    std::vector<float> nums;
    while (std::getline(in, line))
        if (splitLine(line, 1, name, nums)) c.durations[name] = nums[0];
}

std::string baseName(const std::string& file) {
    std::size_t s = file.find_last_of('/');
    return s == std::string::npos ? file : file.substr(s + 1);
}

Size tableSize(const std::string& file) {
    loadSizes();
    Catalogue& c = cat();
    auto it = c.sizes.find(file);
    // The name as given wins, so "ui/a.png" can have its own entry and otherwise shares the one
    // for "a.png".
    if (it == c.sizes.end()) it = c.sizes.find(baseName(file));
    return it != c.sizes.end() ? it->second : c.defaultSize;
}

bool loadPng(const std::string& path, Image& img) {
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) return false;
    pi.format = PNG_FORMAT_RGBA;
    // The cap also bounds the buffer: 16384 x 16384 pixels at 4 bytes each is 1 GiB, which still
    // fits the 32-bit size arithmetic.
    if (pi.width == 0 || pi.height == 0 || pi.width > 16384 || pi.height > 16384) {
        png_image_free(&pi);
        return false;
    }
    std::vector<std::uint8_t> buf(PNG_IMAGE_SIZE(pi));
    if (!png_image_finish_read(&pi, nullptr, buf.data(), 0, nullptr)) {
        png_image_free(&pi);
        return false;
    }
    img.pixelWidth = static_cast<int>(pi.width);
    img.pixelHeight = static_cast<int>(pi.height);
    img.size = Size(float(pi.width), float(pi.height));
    img.rgba = std::move(buf);
    return true;
}
}  // namespace

void setAssetDirectory(const std::string& dir) {
    Catalogue& c = cat();
    c.dir = dir;
    while (c.dir.size() > 1 && c.dir.back() == '/') c.dir.pop_back();
    c.dirSet = true;
    // Cached images and tables came from the previous directory.
    clearCache();
}

const std::string& assetDirectory() {
    Catalogue& c = cat();
    if (!c.dirSet) {
        const char* env = std::getenv("GAME_SOURCE_DIR");
        // A non-empty environment variable overrides the path built into the program; it is
        // consulted only while no directory is set.
        std::string root = (env && *env) ? env : GAME_SOURCE_DIR;
        c.dir = root + "/assets";
        c.dirSet = true;
    }
    return c.dir;
}

std::string findFile(const std::string& file) {
    if (file.empty()) return "";
    std::error_code ec;
    namespace fs = std::filesystem;
    fs::path p(file);
    // Absolute paths bypass the asset directory. Passing ec makes a filesystem error count as not
    // found instead of throwing.
    if (p.is_absolute()) return fs::is_regular_file(p, ec) ? file : "";
    fs::path full = fs::path(assetDirectory()) / p;
    return fs::is_regular_file(full, ec) ? full.string() : "";
}

// The returned reference survives later insertions, since unordered_map does not move its
// elements, but clearCache invalidates it. Placeholders are cached too, so a PNG added after a
// miss goes unnoticed until the cache is cleared.
const Image& image(const std::string& file) {
    Catalogue& c = cat();
    auto it = c.images.find(file);
    if (it != c.images.end()) return it->second;
    Image img;
    std::string path = findFile(file);
    if (path.empty() || !loadPng(path, img)) {
        img = Image{};
        img.size = tableSize(file);
        // Table sizes are finite and not negative, but may be beyond int.
        auto pixels = [](float v) { return v < 2.0e9f ? static_cast<int>(v) : 2000000000; };
        // Fractions are cut off here only: a listed width of 64.5 gives 64 pixels while size keeps
        // 64.5.
        img.pixelWidth = pixels(img.size.width);
        img.pixelHeight = pixels(img.size.height);
    }
    return c.images.emplace(file, std::move(img)).first->second;
}

// The first request for a name decodes and caches the full image, not just its header.
Size imageSize(const std::string& file) { return image(file).size; }

std::optional<float> soundDuration(const std::string& file) {
    loadDurations();
    Catalogue& c = cat();
    auto it = c.durations.find(file);
    if (it == c.durations.end()) it = c.durations.find(baseName(file));
    // An unlisted sound stays distinct from one listed with duration 0.
    if (it == c.durations.end()) return std::nullopt;
    return it->second;
}

void clearCache() {
    Catalogue& c = cat();
    c.images.clear();
    c.sizesLoaded = false;
    c.durationsLoaded = false;
}

}  // namespace assets
}  // namespace eng
