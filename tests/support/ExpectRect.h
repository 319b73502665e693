#pragma once

#include <gtest/gtest.h>

#include "engine/core/Rect.h"

namespace Testing {

// Both corners within `tolerance` canvas units (or pixels).
inline void ExpectRect(const Engine::Rect& got, const Engine::Rect& want, float tolerance) {
    EXPECT_NEAR(got.min.x, want.min.x, tolerance);
    EXPECT_NEAR(got.min.y, want.min.y, tolerance);
    EXPECT_NEAR(got.size.x, want.size.x, tolerance);
    EXPECT_NEAR(got.size.y, want.size.y, tolerance);
}

}  // namespace Testing
