// Labels in the world keep inside the screen: they slide in from an edge
// they would cross and fade as what they name goes off the screen.
#include "framework/snippets/WorldLabels.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

using Engine::Rect;
using Engine::Vector2;
using Zembrin::Tessel::UI::PlaceLabel;

struct PlaceCase {
    const char* what;
    Rect label;
    Vector2 named;
    Vector2 shift;
    float alpha;
    // The lowest edge of the interface along the top (the balances).
    float ceiling = std::numeric_limits<float>::infinity();
};
void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.what;
}

// A phone's screen with a notch of 40 at the top; labels 100 x 30.
const Rect kSafe{Vector2(0, 0), Vector2(400, 760)};
constexpr float kMargin = 10.0f;

class PlaceLabelTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceLabelTest, KeepsTheLabelInsideAndFadesItAsWhatItNamesLeaves) {
    const PlaceCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const auto placed = PlaceLabel(c.label, c.named, kSafe, kMargin, c.ceiling);
    EXPECT_NEAR(placed.shift.x, c.shift.x, 1e-3f);
    EXPECT_NEAR(placed.shift.y, c.shift.y, 1e-3f);
    EXPECT_NEAR(placed.alpha, c.alpha, 1e-3f);
    // Wherever it fits, the placed label lies inside the margin.
    const Rect shown{c.label.min + placed.shift, c.label.size};
    if (c.label.size.x <= kSafe.size.x - 2 * kMargin) {
        EXPECT_GE(shown.min.x, kSafe.min.x + kMargin - 1e-3f);
        EXPECT_LE(shown.Max().x, kSafe.Max().x - kMargin + 1e-3f);
    }
    EXPECT_LE(shown.Max().y, std::min(kSafe.Max().y, c.ceiling) - kMargin + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, PlaceLabelTest,
    ::testing::Values(PlaceCase{"well inside: left alone",
                                {Vector2(100, 400), Vector2(100, 30)},
                                Vector2(150, 380),
                                Vector2(0),
                                1.0f},
                      PlaceCase{"its building on screen, the label over the left edge (\"d Home\")",
                                {Vector2(-40, 400), Vector2(100, 30)},
                                Vector2(10, 380),
                                Vector2(50, 0),
                                1.0f},
                      PlaceCase{"over the right edge (\"Build Sh\")",
                                {Vector2(350, 400), Vector2(100, 30)},
                                Vector2(400, 380),
                                Vector2(-60, 0),
                                1.0f},
                      PlaceCase{"its building a quarter of the label's width off: half faded",
                                {Vector2(-75, 400), Vector2(100, 30)},
                                Vector2(-25, 380),
                                Vector2(85, 0),
                                0.5f},
                      PlaceCase{"its building half the label's width off: gone",
                                {Vector2(-100, 400), Vector2(100, 30)},
                                Vector2(-50, 380),
                                Vector2(110, 0),
                                0.0f},
                      PlaceCase{"its building far off the bottom: gone",
                                {Vector2(100, -300), Vector2(100, 30)},
                                Vector2(150, -320),
                                Vector2(0, 310),
                                0.0f},
                      PlaceCase{"under the notch: moved down into the safe area",
                                {Vector2(100, 750), Vector2(100, 30)},
                                Vector2(150, 730),
                                Vector2(0, -30),
                                1.0f},
                      PlaceCase{"wider than the screen: centred on it",
                                {Vector2(0, 400), Vector2(500, 30)},
                                Vector2(250, 380),
                                Vector2(-50, 0),
                                1.0f},
                      PlaceCase{"in a corner: moved in on both axes",
                                {Vector2(320, -10), Vector2(100, 30)},
                                Vector2(370, 0),
                                Vector2(-30, 20),
                                1.0f},
                      PlaceCase{"under the balances along the top (\"Build Hu\"): moved below them",
                                {Vector2(100, 660), Vector2(100, 30)},
                                Vector2(150, 640),
                                Vector2(0, -40),
                                1.0f,
                                660.0f},
                      PlaceCase{"its building behind the balances: moved below, not faded",
                                {Vector2(100, 720), Vector2(100, 30)},
                                Vector2(150, 700),
                                Vector2(0, -100),
                                1.0f,
                                660.0f},
                      PlaceCase{"below the balances already: left alone",
                                {Vector2(100, 400), Vector2(100, 30)},
                                Vector2(150, 380),
                                Vector2(0),
                                1.0f,
                                660.0f}));

}  // namespace
