/*
 * Shows text as a sprite: creation, a different string and setTextColor() all end in render(),
 * which rasterises the whole line into a new texture.
 */
#include "engine/scene/label.h"

#include "engine/base/log.h"
#include "engine/render/texture.h"

namespace twig {

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    auto* l = new Label();
    l->text_ = text;
    l->font_ = fontFile;
    l->fontSize_ = fontSize;
    l->render();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    render();
}

void Label::setTextColor(Rgb8 c) {
    textColor_ = c;
    render();
}

void Label::render() {
    Texture* tex = text_.empty() ? nullptr : Texture::createWithText(text_, font_, fontSize_, textColor_);
    // Empty text is no failure and logs nothing; in both cases the sprite is left with a null
    // texture.
    if (!text_.empty() && !tex)
        log("twig", "Label: cannot render \"%s\" with font %s", text_.c_str(), font_.c_str());
    setTexture(tex);
}

}  // namespace twig
