#include "engine/ui/UiAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace Engine {

namespace {
// The tallest sprite cell is 128 rows, which leaves eight blank rows before the glyphs.
constexpr int kSpriteRow = 136;  // sprites above, glyphs below

// Coverage from a signed distance in pixels (negative inside): a one pixel
// soft edge, so shapes stay smooth when scaled.
uint8_t Coverage(float distance) {
    // A distance of 0 gives 128, -0.5 or less gives 255, and 0.5 or more gives 0.
    return static_cast<uint8_t>(std::clamp(0.5f - distance, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Signed distance to a box whose half extents already include the rounding: with half 30 and
// radius 24, the straight part of an edge reaches 6 to either side of its middle. The first term
// measures points outside the shrunken box, the second those inside it.
float RoundedBox(Vector2 p, Vector2 half, float radius) {
    Vector2 q = glm::abs(p) - half + Vector2(radius);
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
}  // namespace

std::string InterfaceFontPath() {
    // A variable that is set but empty counts as unset.
    if (const char* path = std::getenv("BRAMBLEWICK_FONT"); path && *path) {
        return path;
    }
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

const UiAtlas& UiAtlas::Get() {
    static const UiAtlas atlas;
    return atlas;
}

UiAtlas::UiAtlas() : _pixels(static_cast<size_t>(kSize) * kSize, 0) {
    DrawSprites();
    PackFont();
}

void UiAtlas::DrawSprites() {
    // Left edge of the next cell. All cells share one row and nothing wraps: the twelve here, with
    // their gaps, use 968 of the 1024 columns, so a new one must fit in what is left.
    int x = 0;
    // Each shape is drawn into a cell from its distance function; centre of
    // the cell at the origin, y up.
    auto add = [&](const char* name, int size, float border,
                   const std::function<float(Vector2)>& distance) {
        for (int py = 0; py < size; ++py) {
            for (int px = 0; px < size; ++px) {
                // Sampled at pixel centres: in a 64 pixel cell the top left pixel is (-31.5,
                // 31.5).
                Vector2 p(px + 0.5f - size * 0.5f, size * 0.5f - (py + 0.5f));
                _pixels[static_cast<size_t>(py) * kSize + x + px] = Coverage(distance(p));
            }
        }
        // Half a pixel in from the cell's edges, so filtering stays inside it.
        Sprite s{name, Vector2((x + 0.5f) / kSize, (size - 0.5f) / kSize),
                 Vector2((x + size - 0.5f) / kSize, 0.5f / kSize), Vector2(size - 1.0f), border};
        _sprites.push_back(s);
        // Four blank columns keep neighbouring cells apart.
        x += size + 4;
    };
    // Must stay first, since White() returns the front of the list. The constant distance gives
    // full coverage right up to the cell's edges.
    add("White", 8, 0.0f, [](Vector2) { return -8.0f; });
    add("Circle", 128, 0.0f, [](Vector2 p) { return glm::length(p) - 62.0f; });
    add("Ring", 128, 0.0f, [](Vector2 p) { return std::abs(glm::length(p) - 55.0f) - 7.0f; });
    // The rounding ends 26 pixels in from the cell's edge, so a border of 28 keeps the whole
    // corner unstretched.
    add("Rounded", 64, 28.0f, [](Vector2 p) { return RoundedBox(p, Vector2(30.0f), 24.0f); });
    // A drop: a circle below and a point above, joined by tangents.
    add("Drop", 128, 0.0f, [](Vector2 p) {
        const Vector2 c(0.0f, -18.0f);
        const float r = 40.0f;
        const Vector2 tip(0.0f, 60.0f);
        const float h = tip.y - c.y;
        // The tangent from the tip meets the circle at a right angle, so r / h is the sine of the
        // half angle at the tip: 40 / 78, about 0.51.
        const float sinA = r / h;
        const float cosA = std::sqrt(1.0f - sinA * sinA);
        const Vector2 d(std::abs(p.x), p.y - tip.y);  // from the tip, mirrored
        const float along = glm::dot(d, Vector2(sinA, -cosA));
        if (along < 0.0f) {
            return glm::length(d);  // above the tip
        }
        // h * cosA, about 67, is the tangent's length; past it the circle is the nearest edge.
        if (along <= h * cosA) {
            return glm::dot(d, Vector2(cosA, sinA));  // beside the cone
        }
        return glm::length(p - c) - r;
    });
    add("Square", 16, 0.0f, [](Vector2 p) { return RoundedBox(p, Vector2(7.0f), 0.0f); });
    // A cog with eight rounded teeth and a hole: the settings button.
    add("Gear", 128, 0.0f, [](Vector2 p) {
        const float r = glm::length(p);
        // The cosine peaks eight times a turn. Scaling by 2.5 and clamping flattens peaks and
        // valleys, so the rim sits at 60 on a tooth and 38 between teeth, with short slopes
        // joining them.
        const float tooth = std::clamp(std::cos(std::atan2(p.y, p.x) * 8.0f) * 2.5f, -1.0f, 1.0f);
        const float outer = 49.0f + 11.0f * tooth;
        // The larger of two distances keeps only what is inside both: within the rim and outside
        // the hole of radius 19.
        return std::max(r - outer, 19.0f - r);
    });
    // Two crossed bars: the close button.
    add("Cross", 64, 0.0f, [](Vector2 p) {
        const float s = std::sqrt(0.5f);
        // Turned by 45 degrees, so each bar is an upright box; swapping the coordinates gives the
        // second bar, and the smaller distance joins the two.
        const Vector2 a(s * (p.x + p.y), s * (p.y - p.x));
        const Vector2 bar(26.0f, 5.0f);
        return std::min(RoundedBox(a, bar, 5.0f), RoundedBox(Vector2(a.y, a.x), bar, 5.0f));
    });
    // A coin: a disc with a groove inside its rim, for prices.
    add("Coin", 64, 0.0f, [](Vector2 p) {
        const float r = glm::length(p);
        // The second term is positive for radii between 19.5 and 24.5, which cuts the groove out
        // of the disc.
        return std::max(r - 30.0f, 2.5f - std::abs(r - 22.0f));
    });
    // A padlock: a body and its shackle, over what cannot be had yet.
    add("Lock", 64, 0.0f, [](Vector2 p) {
        const float body = RoundedBox(p - Vector2(0.0f, -10.0f), Vector2(21.0f, 16.0f), 5.0f);
        const Vector2 q = p - Vector2(0.0f, 8.0f);
        // Half a ring above q's origin, two straight legs below it.
        const float loop = q.y > 0.0f ? std::abs(glm::length(q) - 13.0f) - 4.0f
                                      : std::abs(std::abs(q.x) - 13.0f) - 4.0f;
        // The legs are cut at y = -2, inside the body, whose top is at 6, so no gap shows.
        return std::min(body, std::max(loop, -(p.y + 2.0f)));
    });
    // An arrow pointing up: a stat's next level.
    add("Arrow", 64, 0.0f, [](Vector2 p) {
        const Vector2 apex(0.0f, 27.0f);
        const float s = std::sqrt(0.5f);
        // Three half planes make the head: above y = 2 and under the two slopes that fall from the
        // apex. The shaft reaches up to y = 5, so the two overlap.
        const float head = std::max(
            {2.0f - p.y, glm::dot(p - apex, Vector2(s, s)), glm::dot(p - apex, Vector2(-s, s))});
        return std::min(head, RoundedBox(p - Vector2(0.0f, -11.0f), Vector2(9.0f, 16.0f), 3.0f));
    });
    // A five-pointed star: the hoover's looks.
    add("Star", 64, 0.0f, [](Vector2 p) {
        const Vector2 k1(0.809016994f, -0.587785252f);
        const Vector2 k2(-k1.x, k1.y);
        const float radius = 29.0f;
        const float inner = 0.5f;
        // Mirroring across the star's axes folds every point onto one half of the top arm, so a
        // single edge has to be measured.
        p.x = std::abs(p.x);
        p -= 2.0f * std::max(glm::dot(k1, p), 0.0f) * k1;
        p -= 2.0f * std::max(glm::dot(k2, p), 0.0f) * k2;
        p.x = std::abs(p.x);
        p.y -= radius;
        // The edge from the tip to the inner corner, per unit of radius; `inner` puts that corner
        // at half the radius, 14.5.
        const Vector2 ba = inner * Vector2(-k1.y, k1.x) - Vector2(0.0f, 1.0f);
        const float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0f, radius);
        // The cross product tells which side of the edge the point is on; negative is inside.
        const float side = p.y * ba.x - p.x * ba.y;
        return glm::length(p - ba * h) * (side < 0.0f ? -1.0f : 1.0f);
    });
}

void UiAtlas::PackFont() {
    _fontPath = InterfaceFontPath();
    std::string data;
    try {
        data = ReadAllText(_fontPath);
    } catch (const std::exception& e) {
        Log::Error(std::string("The interface font cannot be read, texts stay empty: ") + e.what() +
                   " (install fonts-dejavu-core or set BRAMBLEWICK_FONT)");
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) {
        Log::Error("The interface font is not a TrueType font, texts stay empty: " + _fontPath);
        return;
    }
    // In ascending order, as the glyph lookup searches them.
    std::vector<int> codepoints;
    for (int c = 32; c < 127; ++c) {
        codepoints.push_back(c);
    }
    for (int c = 160; c < 256; ++c) {
        codepoints.push_back(c);
    }
    // The letters and marks of the game's languages past Latin-1: the French
    // ligatures and capital Y with diaeresis, the German low quote, the
    // French narrow no-break space and single guillemets.
    for (int c : {0x0152, 0x0153, 0x0178, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D,
                  0x201E, 0x2022, 0x2026, 0x202F, 0x2039, 0x203A, 0x20AC, 0x2192}) {
        codepoints.push_back(c);
    }
    std::vector<stbtt_packedchar> packed(codepoints.size());
    stbtt_pack_range range{};
    range.font_size = kFontPixels;
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = static_cast<int>(codepoints.size());
    range.chardata_for_range = packed.data();

    stbtt_pack_context pc;
    unsigned char* region = _pixels.data() + static_cast<size_t>(kSpriteRow) * kSize;
    const int height = kSize - kSpriteRow;
    if (!stbtt_PackBegin(&pc, region, kSize, height, kSize, 4, nullptr) ||
        !stbtt_PackFontRanges(&pc, bytes, 0, &range, 1)) {
        stbtt_PackEnd(&pc);
        Log::Error("The interface font does not fit its atlas: " + _fontPath);
        return;
    }
    stbtt_PackEnd(&pc);

    const float scale = stbtt_ScaleForPixelHeight(&info, kFontPixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    _ascent = ascent * scale;
    _descent = descent * scale;
    _lineGap = gap * scale;

    for (size_t i = 0; i < codepoints.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph g;
        const float top = kSpriteRow;
        g.uvMin = Vector2(p.x0 / float(kSize), (top + p.y1) / float(kSize));
        g.uvMax = Vector2(p.x1 / float(kSize), (top + p.y0) / float(kSize));
        g.offset = Vector2(p.xoff, -p.yoff2);
        g.size = Vector2(p.xoff2 - p.xoff, p.yoff2 - p.yoff);
        g.advance = p.xadvance;
        _codepoints.push_back(static_cast<char32_t>(codepoints[i]));
        _glyphs.push_back(g);
    }
    _missing = GlyphFor(U'?');
}

const Sprite* UiAtlas::FindSprite(std::string_view name) const {
    for (const Sprite& s : _sprites) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

const Glyph& UiAtlas::GlyphFor(char32_t codepoint) const {
    // The binary search relies on _codepoints being sorted, and its index is valid in _glyphs
    // because both are filled together.
    auto it = std::lower_bound(_codepoints.begin(), _codepoints.end(), codepoint);
    if (it == _codepoints.end() || *it != codepoint) {
        return _missing;
    }
    return _glyphs[static_cast<size_t>(it - _codepoints.begin())];
}

}  // namespace Engine
