// One line of text drawn with a TTF font.
#pragma once
#include "engine/scene/sprite.h"

namespace twig {

class Label : public Sprite {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(Rgb8 c);
    Rgb8 getTextColor() const { return textColor_; }

protected:
    Label() = default;
    void render();
    std::string text_, font_;
    float fontSize_ = 24;
    Rgb8 textColor_{255, 255, 255};
};

}  // namespace twig
