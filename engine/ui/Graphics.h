#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Localization.h"
#include "engine/ui/UiVisual.h"

namespace Engine {

struct Sprite;

// A sprite of the interface atlas, or a plain colour, stretched over its
// rectangle, kept sharp at the corners (sliced) or partly filled.
class Image : public UiVisual {
public:
    enum class Mode : int32_t { Plain = 0, Sliced = 1, Filled = 2 };
    enum class FillKind : int32_t { Horizontal = 0, Radial = 1 };
    // Horizontal: 0 fills from the left, 1 from the right. Radial: where the
    // fill starts, 0 bottom, 1 right, 2 top, 3 left.
    std::string sprite;  // empty: a plain rectangle
    Mode mode = Mode::Plain;
    FillKind fill = FillKind::Horizontal;
    int32_t fillFrom = 0;
    bool clockwise = true;
    float fillAmount = 1.0f;
    bool keepAspect = false;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UiVisual::Reflect(self, v);
        v.Field("sprite", self.sprite);
        v.Field("mode", self.mode);
        v.Field("fill", self.fill);
        v.Field("fillFrom", self.fillFrom);
        v.Field("clockwise", self.clockwise);
        v.Field("fillAmount", self.fillAmount);
        v.Field("keepAspect", self.keepAspect);
    }

    void Emit(UiMesh& mesh, const Rect& rect, float scale, float alpha) override;

private:
    const Sprite& Resolve();
    const Sprite* _sprite = nullptr;
    std::string _resolved;
};

// Where a text sits in its rectangle.
enum class TextAlign : int32_t {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
};

// A glyph's quad in canvas units, from the rectangle's bottom left.
struct PlacedGlyph {
    Vector2 min{0.0f};
    Vector2 max{0.0f};
    Vector2 uvMin{0.0f};
    Vector2 uvMax{0.0f};
};

// Lays a UTF-8 text out in a rectangle of `size` (canvas units): lines break
// at '\n' and, when wrapping, between words that would pass the right edge
// (a word longer than the line stays whole). `fontSize` is the height from
// the lowest descent to the highest ascent. Returns the block's size.
Vector2 LayoutText(const std::string& text, float fontSize, Vector2 size, TextAlign alignment,
                   bool wrap, std::vector<PlacedGlyph>& out);

// The font size at which `text` fits a box of `size`: `fontSize` when it
// does, else smaller, but never below `minFontSize` (no shrinking when that
// is 0 or not below `fontSize`). A text fits when its lines are no wider
// and its block no taller than the box.
float FittingFontSize(const std::string& text, float fontSize, float minFontSize, Vector2 size,
                      bool wrap);

// A text in the interface font. With a `key` it shows that text of the
// chosen language, its "{0}", "{1}" filled with the values set with it, and
// follows a change of language at once.
class Text : public UiVisual {
public:
    float fontSize = 40.0f;
    TextAlign alignment = TextAlign::Center;
    bool wrap = true;
    std::string key;
    bool upperCase = false;
    // Where a long text stops shrinking to fit its box (0: it does not).
    float minFontSize = 0.0f;

    Text();
    ~Text() override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UiVisual::Reflect(self, v);
        v.Field("text", self._text);
        v.Field("fontSize", self.fontSize);
        v.Field("alignment", self.alignment);
        v.Field("wrap", self.wrap);
        v.Field("key", self.key);
        v.Field("upperCase", self.upperCase);
        v.Field("minFontSize", self.minFontSize);
    }

    void OnCreate() override;

    const std::string& GetText() const { return _text; }
    // Shows the text as it is: no key, no language.
    void SetText(std::string text);
    // Shows the text of `key` with these values; nothing is done (nor
    // allocated) when they are those shown.
    void SetKey(std::string_view textKey);
    void SetKey(std::string_view textKey, const TextArgument& a);
    void SetKey(std::string_view textKey, const TextArgument& a, const TextArgument& b);
    // A number as the language writes it.
    void SetNumber(int64_t value);
    void SetUpperCase(bool upper);
    const std::vector<TextArgument>& Arguments() const { return _arguments; }
    // The first number among the values, for readers that want the figure.
    std::optional<int64_t> ShownNumber() const;
    // What it would show in another language (keyless texts as they are).
    std::string ComposeIn(const LocaleKey* locale) const;
    // Composes the text again in the chosen language.
    void Relocalize();
    // Counts the writes that changed the text.
    uint32_t Revision() const { return _revision; }
    // The size it is drawn at in a box of `size`.
    float FittedFontSize(Vector2 size) const;

    void Emit(UiMesh& mesh, const Rect& rect, float scale, float alpha) override;

private:
    friend struct LiveTextList;
    void Show(std::string text);
    bool SameAs(std::string_view textKey, std::span<const TextArgument> arguments) const;
    void Keep(std::string_view textKey, std::span<const TextArgument> arguments);

    std::string _text;
    std::vector<TextArgument> _arguments;
    size_t _registry = SIZE_MAX;  // where it stands among the live texts
    uint32_t _revision = 0;
    // The last layout, kept while nothing it depends on changes.
    struct LayoutKey {
        uint32_t revision = UINT32_MAX;
        float fontSize = 0.0f;
        float minFontSize = 0.0f;
        Vector2 size{0.0f};
        TextAlign alignment = TextAlign::Center;
        bool wrap = true;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey _layoutKey;
    std::vector<PlacedGlyph> _glyphs;
};

// A copy of the text or image on the same object, drawn under it, offset and
// tinted (its alpha times the graphic's); switched with the component's
// enabled flag. The batcher casts it, so every kind of graphic has one.
// With a `ring`, eight copies stand round the offset point at that distance:
// an outline that reads on light ground and dark alike.
class TextShadow : public Component {
public:
    static constexpr int kRingCopies = 8;

    Color color{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 offset{3.0f, -3.0f};  // canvas units
    float ring = 0.0f;            // canvas units; 0: one copy at the offset

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("color", self.color);
        v.Field("offset", self.offset);
        v.Field("ring", self.ring);
    }
};

}  // namespace Engine
