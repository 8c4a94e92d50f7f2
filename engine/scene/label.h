// One line of text drawn with a TTF font.
#pragma once
#include "engine/scene/sprite.h"

namespace twig {

class Label : public Sprite {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(Color3B c);
    Color3B getTextColor() const { return textColor_; }

protected:
    Label() = default;
    void render();
    std::string text_, font_;
    float fontSize_ = 24;
    Color3B textColor_{255, 255, 255};
};

}  // namespace twig
