// The empty graphics object: where it hits with and without its hit flag, what it answers for
// translucency and opacity, and its size.
#include "Mirren/Graphics/2DEmptyGraphics.h"

#include "Mirren/Core/Geometry.h"

#include <gtest/gtest.h>

namespace Mirren::Graphics
{
namespace
{

TEST(EmptyGraphicsTest, HitsInsideItsAreaOnlyWithTheHitFlag)
{
    const struct
    {
        Core::C2DPoint point;
        bool isInside;
    } kPoints[] = {
        {{0, 0}, true},      // the top-left corner belongs to it
        {{19, 9}, true},     // the last pixel
        {{10, 5}, true},
        {{20, 5}, false},    // the right edge is outside
        {{10, 10}, false},   // the bottom edge is outside
        {{-1, 5}, false},
        {{10, -1}, false},
        {{200, 300}, false},
    };
    for (const bool hits : {true, false})
    {
        C2DEmptyGraphics graphics(false, hits);
        graphics.SetSize({20, 10});
        for (const auto& c : kPoints)
        {
            SCOPED_TRACE(testing::Message() << "hits " << hits << " at " << c.point.x << ", "
                                            << c.point.y);
            EXPECT_EQ(graphics.HitTest(c.point), hits && c.isInside);
        }
    }
}

TEST(EmptyGraphicsTest, AnEmptyAreaHitsNothing)
{
    C2DEmptyGraphics graphics(true, true);
    EXPECT_FALSE(graphics.HitTest({0, 0}));
}

TEST(EmptyGraphicsTest, TranslucencyIsTheFlagAndAnyOpacityIsTaken)
{
    C2DEmptyGraphics opaque(false, true);
    C2DEmptyGraphics translucent(true, true);
    EXPECT_FALSE(opaque.IsTransparent());
    EXPECT_TRUE(translucent.IsTransparent());
    EXPECT_TRUE(opaque.SetOpacity(0.5));
}

} // namespace
} // namespace Mirren::Graphics
