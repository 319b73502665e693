/*
 * Turns images and texts into triangles for the interface mesh. An image resolves its sprite, fits
 * it to the rectangle and emits one quad, a sliced grid or a radial fan. A text takes its string
 * as given or composes it from a key and arguments; a changed string raises the revision, and Emit
 * lays the glyphs out again only when that or another input of the layout differs. Layout and font
 * fitting keep static buffers, so they must stay on one thread. Live texts share one list, through
 * which a change of language recomposes the keyed ones.
 */
#include "engine/ui/Graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiMesh.h"

namespace Engine {

namespace {
constexpr float kTau = 6.28318530718f;

Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) {
    return a + (b - a) * t;
}

// The uv at a point of the rectangle, for shapes cut out of a sprite.
struct UvMap {
    Rect rect;
    Vector2 uvMin, uvMax;
    Vector2 At(Vector2 p) const {
        // An empty rectangle would divide by zero, so its points all take uvMin.
        Vector2 t = rect.size.x > 0 && rect.size.y > 0 ? (p - rect.min) / rect.size : Vector2(0);
        return Lerp(uvMin, uvMax, t);
    }
};

// The part of the rectangle a radial fill covers, as a fan from its centre.
void AddRadial(UiMesh& mesh, const Rect& r, const UvMap& uv, float scale, int origin,
               bool clockwise, float amount, Rgba8 color) {
    static const Vector2 kStarts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // An origin outside 0 to 3 is clamped to the nearest valid start.
    const Vector2 start = kStarts[std::clamp(origin, 0, 3)];
    const Vector2 c = r.Center();
    const Vector2 half = r.size * 0.5f;
    const float sign = clockwise ? 1.0f : -1.0f;
    auto direction = [&](float angle) {  // turned from the start the fill's way
        // With start (0, -1) and a clockwise fill, a quarter turn gives (-1, 0): from the bottom
        // to the left.
        float s = std::sin(angle) * sign, k = std::cos(angle);
        return Vector2(start.x * k + start.y * s, -start.x * s + start.y * k);
    };
    auto onEdge = [&](Vector2 d) {
        // The ray leaves the rectangle at the nearer of its two side crossings. With half size
        // (50, 20) and direction (0.6, 0.8) these lie at 83.3 and 25, so the point is (15, 20)
        // from the centre. A component near zero never meets its side, hence the huge distance.
        float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
        float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
    };
    auto angleOf = [&](Vector2 w) {  // from the start, the fill's way, in [0, tau)
        // Cross and dot product give the counterclockwise angle; the sign turns it the fill's way,
        // making this the inverse of direction.
        float a = std::atan2(start.x * w.y - start.y * w.x, glm::dot(start, w)) * -sign;
        return a < 0.0f ? a + kTau : a;
    };
    const float end = std::clamp(amount, 0.0f, 1.0f) * kTau;
    float corners[4];
    const Vector2 cornerPoints[4] = {r.min, {r.Max().x, r.min.y}, r.Max(), {r.min.x, r.Max().y}};
    for (int i = 0; i < 4; ++i) {
        corners[i] = angleOf(cornerPoints[i] - c);
    }
    // The fan must meet the corners in sweep order, or its triangles would overlap. In a square
    // half filled from the bottom, corners at 45 and 135 degrees come before the end at 180, which
    // gives three triangles.
    std::sort(corners, corners + 4);
    Vector2 previous = onEdge(direction(0.0f));
    auto add = [&](Vector2 next) {
        mesh.AddTriangle(c * scale, previous * scale, next * scale, uv.At(c), uv.At(previous),
                         uv.At(next), color);
        previous = next;
    };
    for (float a : corners) {
        // A corner lying exactly on the start or the end is left out, as it would add a triangle
        // without area.
        if (a > 0.0f && a < end) {
            add(onEdge(direction(a)));
        }
    }
    add(onEdge(direction(end)));
}

// Nine quads: the corners keep their size, the edges and middle stretch.
void AddSliced(UiMesh& mesh, const Rect& r, const Sprite& sprite, float scale, Rgba8 color) {
    // The border is cut to half the shorter side, so opposite corners never overlap: a border of
    // 20 in a rectangle 30 units wide and taller than that becomes 15.
    const float b = std::min({sprite.border, r.size.x * 0.5f, r.size.y * 0.5f});
    // The uv border comes from the full sprite border, not the cut one, so small rectangles
    // squeeze the corners rather than crop them. A border of 16 in a sprite 64 wide takes a
    // quarter of its uv width.
    const float ub = sprite.border / sprite.size.x * (sprite.uvMax.x - sprite.uvMin.x);
    const float vb = sprite.border / sprite.size.y * (sprite.uvMax.y - sprite.uvMin.y);
    const float xs[4] = {r.min.x, r.min.x + b, r.Max().x - b, r.Max().x};
    const float ys[4] = {r.min.y, r.min.y + b, r.Max().y - b, r.Max().y};
    const float us[4] = {sprite.uvMin.x, sprite.uvMin.x + ub, sprite.uvMax.x - ub, sprite.uvMax.x};
    const float vs[4] = {sprite.uvMin.y, sprite.uvMin.y + vb, sprite.uvMax.y - vb, sprite.uvMax.y};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Columns and rows without extent are skipped; with no border only the middle quad
            // remains.
            if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) {
                continue;
            }
            mesh.AddQuad(Vector2(xs[x], ys[y]) * scale, Vector2(xs[x + 1], ys[y + 1]) * scale,
                         {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, color);
        }
    }
}

}  // namespace

const Sprite& Image::Resolve() {
    const UiAtlas& atlas = UiAtlas::Get();
    if (sprite.empty()) {
        return atlas.White();
    }
    // The name is remembered even when the lookup fails, so a missing sprite is searched for and
    // logged once per change of name, not at each Emit.
    if (_resolved != sprite) {
        _resolved = sprite;
        _sprite = atlas.FindSprite(sprite);
        if (!_sprite) {
            Log::Warning("Unknown sprite \"" + sprite + "\": drawing a plain rectangle", this);
        }
    }
    return _sprite ? *_sprite : atlas.White();
}

void Image::Emit(UiMesh& mesh, const Rect& area, float scale, float alpha) {
    const Sprite& s = Resolve();
    const Rgba8 rgba = ToRgba8(color, alpha);
    if (rgba.a == 0) {
        return;
    }
    Rect r = area;
    if (keepAspect && s.size.x > 0 && s.size.y > 0 && r.size.x > 0 && r.size.y > 0) {
        // The smaller ratio keeps the whole sprite inside: 100 by 50 in a box of 200 by 200 scales
        // by 2 to 200 by 100, centred.
        const float fit = std::min(r.size.x / s.size.x, r.size.y / s.size.y);
        const Vector2 size = s.size * fit;
        r = Rect{r.Center() - size * 0.5f, size};
    }
    switch (mode) {
        case Mode::Plain:
            mesh.AddQuad(r.min * scale, r.Max() * scale, s.uvMin, s.uvMax, rgba);
            break;
        case Mode::Sliced:
            AddSliced(mesh, r, s, scale, rgba);
            break;
        case Mode::Filled: {
            const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
            if (amount <= 0.0f) {
                break;
            }
            // Maps the uv over the whole fitted rectangle, so a partial fill reveals part of the
            // sprite instead of squeezing all of it into the filled part.
            const UvMap uv{r, s.uvMin, s.uvMax};
            if (fill == FillKind::Radial) {
                AddRadial(mesh, r, uv, scale, fillFrom, clockwise, amount, rgba);
                break;
            }
            Vector2 min = r.min, max = r.Max();
            // Any value but 1 fills from the left. At amount 0.25, a rectangle 200 wide filled
            // from the right keeps its last 50 units.
            if (fillFrom == 1) {
                min.x = max.x - r.size.x * amount;
            } else {
                max.x = min.x + r.size.x * amount;
            }
            mesh.AddQuad(min * scale, max * scale, uv.At(min), uv.At(max), rgba);
            break;
        }
    }
}

Vector2 LayoutText(const std::string& text, float fontSize, Vector2 size, TextAlign alignment,
                   bool wrap, std::vector<PlacedGlyph>& out) {
    out.clear();
    const UiAtlas& atlas = UiAtlas::Get();
    if (!atlas.HasFont() || text.empty()) {
        return Vector2(0.0f);
    }
    // Scales font units so that ascent to descent spans fontSize: ascent 40 and descent -10 at
    // size 25 give 0.5.
    const float k = fontSize / (atlas.Ascent() - atlas.Descent());
    const float lineHeight = atlas.LineHeight() * k;
    // The enum counts row by row, three to a row: Right is 5, so column 2 and row 1.
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;

    // Glyphs go out at the pen with y = 0 on each line's baseline; a finished
    // line is shifted to its alignment, and the block at the end.
    struct Line {
        size_t first;
        float width;
    };
    // Kept between calls (the interface runs on the main thread alone): a
    // text laid out again, as a counting label is, allocates nothing.
    static std::vector<Line> lines;
    lines.clear();
    size_t lineStart = 0;
    float pen = 0.0f;
    float baseline = 0.0f;
    size_t wordStart = 0;  // first glyph of the word being laid
    float wordPen = 0.0f;  // the pen where that word began
    // Ends the line before glyph `end`: what follows starts the next one.
    auto endLine = [&](float width, size_t end) {
        lines.push_back({lineStart, width});
        for (size_t g = lineStart; g < end; ++g) {
            out[g].min.y += baseline;
            out[g].max.y += baseline;
        }
        lineStart = end;
        // The y axis points up, so each further line has a lower baseline.
        baseline -= lineHeight;
    };
    float widthBeforeSpace = 0.0f;
    for (size_t i = 0; i < text.size();) {
        char32_t c = NextCodepoint(text, i);
        if (c == U'\n') {
            endLine(pen, out.size());
            pen = 0.0f;
            wordStart = out.size();
            wordPen = 0.0f;
            continue;
        }
        const Glyph& g = atlas.GlyphFor(c);
        if (c == U' ') {
            // If the line wraps at this space, its width ends here, so the space does not push
            // centred or right-aligned text aside.
            widthBeforeSpace = pen;
            pen += g.advance * k;
            wordStart = out.size();
            wordPen = pen;
            continue;
        }
        const float right = pen + (g.offset.x + g.size.x) * k;
        // Wraps only when glyphs stand before the word on this line, so a word too long for a line
        // overflows instead of breaking again and again.
        if (wrap && right > size.x && wordStart > lineStart && wordPen > 0.0f) {
            // Carry the word begun on this line over to a new one.
            endLine(widthBeforeSpace, wordStart);
            // The carried glyphs have no baseline yet; they get it when their own line ends. A
            // word begun at 60 with the pen at 95 moves left by 60, and the pen goes on from 35.
            for (size_t w = wordStart; w < out.size(); ++w) {
                out[w].min.x -= wordPen;
                out[w].max.x -= wordPen;
            }
            pen -= wordPen;
            wordStart = lineStart;
            wordPen = 0.0f;
        }
        PlacedGlyph p;
        p.min = Vector2(pen + g.offset.x * k, g.offset.y * k);
        p.max = p.min + g.size * k;
        p.uvMin = g.uvMin;
        p.uvMax = g.uvMax;
        // A glyph without width only moves the pen, so indices into out do not match positions in
        // the text.
        if (g.size.x > 0.0f) {
            out.push_back(p);
        }
        pen += g.advance * k;
    }
    // The last line has no break to end it. After a closing '\n' this adds an empty line, which
    // counts in the height.
    endLine(pen, out.size());

    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    float width = 0.0f;
    for (size_t l = 0; l < lines.size(); ++l) {
        width = std::max(width, lines[l].width);
        const size_t last = l + 1 < lines.size() ? lines[l + 1].first : out.size();
        const float dx =
            column == 0 ? 0.0f : (size.x - lines[l].width) * (column == 1 ? 0.5f : 1.0f);
        for (size_t g = lines[l].first; g < last; ++g) {
            out[g].min.x += dx;
            out[g].max.x += dx;
        }
    }
    // The block's top: the first baseline is one ascent below it.
    const float top = row == 0 ? size.y : row == 1 ? (size.y + blockHeight) * 0.5f : blockHeight;
    // In the middle row, a block 40 high in a box 100 high has its top at 70 and its bottom at 30.
    const float dy = top - atlas.Ascent() * k;
    for (PlacedGlyph& g : out) {
        g.min.y += dy;
        g.max.y += dy;
    }
    return Vector2(width, blockHeight);
}

float FittingFontSize(const std::string& text, float fontSize, float minFontSize, Vector2 size,
                      bool wrap) {
    if (minFontSize <= 0.0f || minFontSize >= fontSize || text.empty()) {
        return fontSize;
    }
    // Kept between calls, as the layout's lines are: measuring allocates once.
    static std::vector<PlacedGlyph> scratch;
    auto fits = [&](float s) {
        // Alignment moves glyphs but does not change the block's size, so any value serves for
        // measuring.
        const Vector2 block = LayoutText(text, s, size, TextAlign::TopLeft, wrap, scratch);
        return block.x <= size.x + 0.5f && block.y <= size.y + 0.5f;
    };
    if (fits(fontSize)) {
        return fontSize;
    }
    // The largest size that fits, to a tenth of a unit; wrapping makes the
    // fit step-wise, so it is searched rather than scaled.
    float low = minFontSize, high = fontSize;
    // Even the smallest size is too big here, so the text will overflow its box.
    if (!fits(low)) {
        return minFontSize;
    }
    // Throughout the search low fits and high was found not to, so the result is a size that was
    // measured. A span from 20 to 40 takes eight halvings.
    while (high - low > 0.1f) {
        const float mid = (low + high) * 0.5f;
        (fits(mid) ? low : high) = mid;
    }
    return low;
}

// Every live text, so a change of language reaches each at once.
struct LiveTextList {
    static std::vector<Text*>& Texts() {
        static std::vector<Text*> texts;
        return texts;
    }
    static void RelocalizeAll() {
        // A text made meanwhile is composed already; copy the list first.
        const std::vector<Text*> texts = Texts();
        for (Text* text : texts) {
            text->Relocalize();
        }
    }
    static void Enlist(Text* text) {
        // The static initializer runs once, so the handler is added with the first text and not
        // again for later ones.
        static const bool listening = [] {
            Localization::Changed() += Event<>::Handler(&RelocalizeAll);
            return true;
        }();
        (void)listening;
        text->_registry = Texts().size();
        Texts().push_back(text);
    }
    static void Delist(Text* text) {
        auto& texts = Texts();
        const size_t at = text->_registry;
        // Guards against a text that is not in the list, such as one whose index is still
        // SIZE_MAX.
        if (at >= texts.size() || texts[at] != text) {
            return;
        }
        // The last text fills the gap, so removal needs no search and the list keeps no order.
        // Removing index 1 of 4 moves the text at 3 to 1, and its stored index must follow.
        texts[at] = texts.back();
        texts.pop_back();
        if (at < texts.size()) {
            texts[at]->_registry = at;
        }
    }
};

Text::Text() {
    LiveTextList::Enlist(this);
}

Text::~Text() {
    LiveTextList::Delist(this);
}

void Text::OnCreate() {
    // A key written straight into the field, as Reflect does, composes nothing by itself; its text
    // is made here.
    Relocalize();
}

void Text::Show(std::string text) {
    // An equal string leaves the revision alone, and with it the finished layout.
    if (text != _text) {
        _text = std::move(text);
        ++_revision;
    }
}

void Text::SetText(std::string text) {
    // Without a key, Relocalize does nothing, so a change of language leaves this text as it is.
    key.clear();
    _arguments.clear();
    Show(std::move(text));
}

bool Text::SameAs(std::string_view textKey, std::span<const TextArgument> arguments) const {
    return key == textKey &&
           std::equal(arguments.begin(), arguments.end(), _arguments.begin(), _arguments.end());
}

void Text::Keep(std::string_view textKey, std::span<const TextArgument> arguments) {
    // Upper case is not compared here because SetUpperCase composes the text again itself.
    if (SameAs(textKey, arguments)) {
        return;
    }
    key.assign(textKey);
    _arguments.assign(arguments.begin(), arguments.end());
    Relocalize();
}

void Text::SetKey(std::string_view textKey) {
    Keep(textKey, {});
}

void Text::SetKey(std::string_view textKey, const TextArgument& a) {
    Keep(textKey, std::span<const TextArgument>(&a, 1));
}

void Text::SetKey(std::string_view textKey, const TextArgument& a, const TextArgument& b) {
    const TextArgument both[2] = {a, b};
    Keep(textKey, both);
}

void Text::SetNumber(int64_t value) {
    // "{0}" is no key of any table: it shows the number alone.
    if (key == "{0}" && _arguments.size() == 1 && _arguments[0].number == value &&
        _arguments[0].kind == TextArgument::Kind::Number) {
        return;
    }
    SetKey("{0}", TextArgument::Of(value));
}

void Text::SetUpperCase(bool upper) {
    if (upper != upperCase) {
        upperCase = upper;
        Relocalize();
    }
}

std::optional<int64_t> Text::ShownNumber() const {
    // Finds nothing after SetText, which clears the arguments.
    for (const TextArgument& a : _arguments) {
        if (a.kind == TextArgument::Kind::Number) {
            return a.number;
        }
    }
    return std::nullopt;
}

std::string Text::ComposeIn(const LocaleKey* locale) const {
    if (key.empty()) {
        return _text;
    }
    return Localization::Compose(key, _arguments, upperCase, locale);
}

void Text::Relocalize() {
    if (!key.empty()) {
        Show(Localization::Compose(key, _arguments, upperCase));
    }
}

float Text::FittedFontSize(Vector2 size) const {
    return FittingFontSize(_text, fontSize, minFontSize, size, wrap);
}

void Text::Emit(UiMesh& mesh, const Rect& rect, float scale, float alpha) {
    // Colour, alpha, scale and position are not in the key, so a text that fades or moves reuses
    // its glyphs. The key holds the requested font size, not the fitted one, which spares the
    // search too.
    const LayoutKey layout{_revision, fontSize, minFontSize, rect.size, alignment, wrap};
    if (!(layout == _layoutKey)) {
        // Room for a short text from the start: a counter gaining a digit
        // does not make its text allocate again.
        _glyphs.reserve(std::max<size_t>(_text.size(), 16));
        LayoutText(_text, FittedFontSize(rect.size), rect.size, alignment, wrap, _glyphs);
        _layoutKey = layout;
    }
    const Rgba8 rgba = ToRgba8(color, alpha);
    // Tested after the layout, so a fully faded text already has its glyphs when it appears.
    if (rgba.a == 0) {
        return;
    }
    for (const PlacedGlyph& g : _glyphs) {
        // Glyphs are kept relative to the rectangle; its position and the scale come in only here.
        mesh.AddQuad((rect.min + g.min) * scale, (rect.min + g.max) * scale, g.uvMin, g.uvMax,
                     rgba);
    }
}

}  // namespace Engine
