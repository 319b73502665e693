#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

// A picture in the atlas. `border` (atlas pixels) is the part of each edge
// that a sliced image keeps unstretched.
struct Sprite {
    std::string name;
    Vector2 uvMin{0.0f};
    Vector2 uvMax{0.0f};
    Vector2 size{0.0f};  // atlas pixels
    float border = 0.0f;
};

// A glyph of the interface font at the atlas's font size, y up from the
// baseline.
struct Glyph {
    Vector2 uvMin{0.0f};
    Vector2 uvMax{0.0f};
    Vector2 offset{0.0f};  // the quad's bottom left from the pen
    Vector2 size{0.0f};
    float advance = 0.0f;
};

// The one texture the interface draws from: coverage (one byte a pixel) of
// the built-in sprites and of the interface font's glyphs, so a whole
// interface goes out in one draw call. Built on first use; the same for the
// whole process.
class UiAtlas {
public:
    static constexpr int kSize = 1024;
    static constexpr float kFontPixels = 64.0f;  // glyph height the atlas holds

    static const UiAtlas& Get();

    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    // Null for a name the atlas does not have.
    const Sprite* FindSprite(std::string_view name) const;
    // Solid coverage: plain coloured rectangles.
    const Sprite& White() const { return _sprites.front(); }

    bool HasFont() const { return !_glyphs.empty(); }
    const std::string& FontPath() const { return _fontPath; }
    // Codepoints the font does not cover (or all, without a font) give '?'.
    const Glyph& GlyphFor(char32_t codepoint) const;
    // Ascent and descent (negative) at the atlas's font size.
    float Ascent() const { return _ascent; }
    float Descent() const { return _descent; }
    float LineHeight() const { return _ascent - _descent + _lineGap; }

private:
    UiAtlas();
    void DrawSprites();
    void PackFont();

    std::vector<uint8_t> _pixels;
    std::vector<Sprite> _sprites;
    std::vector<char32_t> _codepoints;  // sorted, parallel to _glyphs
    std::vector<Glyph> _glyphs;
    Glyph _missing;
    std::string _fontPath;
    float _ascent = 0.0f;
    float _descent = 0.0f;
    float _lineGap = 0.0f;
};

// The interface font: DejaVu Sans from fonts-dejavu-core, or the file named
// by BRAMBLEWICK_FONT.
std::string InterfaceFontPath();

}  // namespace Engine
