#pragma once
// A TrueType text label. Headless: the text is kept and the content size is
// estimated from the font size (0.6 em per character, one line per '\n').
#include <string>

#include "engine/Node.h"

namespace eng {

class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    bool init(const std::string& text, const std::string& fontFile, float fontSize);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontFile() const { return font_; }
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& c) { textColor_ = c; }
    const Color4B& getTextColor() const { return textColor_; }
    const char* typeName() const override { return "Label"; }

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    Label() = default;

private:
    void updateSize();
    std::string text_, font_;
    float fontSize_ = 12;
    Color4B textColor_;
};

}  // namespace eng
