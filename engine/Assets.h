#pragma once
// The asset catalogue: looks up images, particle descriptions, skeletons and
// sounds by file name under the asset directory.
//
// Images: a real PNG found in the asset directory gives its real size and
// pixels. Otherwise the size comes from the image-size table
// (`assets/image-sizes.txt`: one "FILE WIDTH HEIGHT" a line, the file name may
// contain blanks; a line "* WIDTH HEIGHT" sets the default for the rest), and
// the image is a placeholder without pixels. Loading never fails.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace eng {

struct Image {
    Size size;
    int pixelWidth = 0, pixelHeight = 0;
    std::vector<std::uint8_t> rgba;  // empty for a placeholder; rows top to bottom
    bool placeholder() const { return rgba.empty(); }
};

namespace assets {

// The asset directory (default: the project's assets/ directory).
void setAssetDirectory(const std::string& dir);
const std::string& assetDirectory();
// Full path of a file in the asset directory, or "" when it is not there.
std::string findFile(const std::string& file);
// The image for a file name (cached; never null).
const Image& image(const std::string& file);
Size imageSize(const std::string& file);
// Durations of sounds (seconds) from `assets/sound-durations.txt` when listed.
std::optional<float> soundDuration(const std::string& file);
void clearCache();

}  // namespace assets
}  // namespace eng
