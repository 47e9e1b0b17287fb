/*
 * Keeps a label's text, font name and size, and estimates the content size from them by arithmetic
 * alone. Both init and setString end in updateSize, so the size follows the text.
 */
#include "engine/Label.h"

#include <algorithm>
#include <cmath>

namespace eng {

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    return createAutoreleased<Label>(text, fontFile, fontSize);
}

bool Label::init(const std::string& text, const std::string& fontFile, float fontSize) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    text_ = text;
    font_ = fontFile;
    // A NaN, infinite, zero or negative size falls back to 12.
    fontSize_ = (std::isfinite(fontSize) && fontSize > 0) ? fontSize : 12.0f;
    updateSize();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateSize();
}

void Label::updateSize() {
    if (text_.empty()) {
        setContentSize(Size());
        return;
    }
    // Count characters (UTF-8 code points) of the longest line.
    std::size_t lines = 1, longest = 0, current = 0;
    for (unsigned char ch : text_) {
        if (ch == '\n') {
            longest = std::max(longest, current);
            current = 0;
            ++lines;
        } else if ((ch & 0xC0) != 0x80) {
            ++current;
        }
    }
    // The last line has no '\n' to close it.
    longest = std::max(longest, current);
    setContentSize(Size(0.6f * fontSize_ * float(longest), fontSize_ * float(lines)));
}

}  // namespace eng
