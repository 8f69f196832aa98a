// The grid read back from its pixels: origin, main and subdivision lines of each axis, the cases
// of one or no visible position, the order of the layers, the extra pixels and its picture.
#include "Mirren/DataModel/GUIWidgets/Grid.h"

#include "GraphTestSupport.h"

#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Testing::MakeRealAxis;

constexpr Core::CColor kGridMain{255, 0, 0};
constexpr Core::CColor kGridOrigin{0, 0, 255};
constexpr Core::CColor kGridSubdiv{0, 255, 0};

// A grid over two configurations of 0..10 with the given defaults, in three distinct colours.
struct CGridFixture
{
    CGridFixture(double xDefault, double yDefault, int width, int height)
        : xInfo(MakeRealAxis(0.0, 10.0, xDefault)), yInfo(MakeRealAxis(0.0, 10.0, yDefault)),
          xConfig(&xInfo), yConfig(&yInfo), graphics(xConfig, yConfig), target(width, height)
    {
        graphics.SetSize({width, height});
        graphics.SetColor(kGridMain);
        graphics.SetOriginColor(kGridOrigin);
        graphics.SetSubdivColor(kGridSubdiv);
    }

    void Draw() { graphics.Draw(*target.surface); }

    // One letter per pixel of a row (or column): o origin, m main, s subdivision, . nothing.
    [[nodiscard]] std::string ReadRow(int y) const
    {
        std::string line;
        for (int x = 0; x < cairo_image_surface_get_width(target.image); ++x)
            line += Classify(target.Pixel(x, y));
        return line;
    }
    [[nodiscard]] std::string ReadColumn(int x) const
    {
        std::string line;
        for (int y = 0; y < cairo_image_surface_get_height(target.image); ++y)
            line += Classify(target.Pixel(x, y));
        return line;
    }

    static char Classify(std::uint32_t pixel)
    {
        switch (pixel)
        {
        case 0xFFFF0000u:
            return 'm';
        case 0xFF0000FFu:
            return 'o';
        case 0xFF00FF00u:
            return 's';
        case 0u:
            return '.';
        default:
            return '?';
        }
    }

    Objects::CParamInfo xInfo;
    Objects::CParamInfo yInfo;
    Controls::CParamViewerConfig xConfig;
    Controls::CParamViewerConfig yConfig;
    CGridGraphics graphics;
    Graphics::Testing::CImageTarget target;
};

// The row a grid of this width draws: the letters given at the columns given, dots elsewhere.
std::string ExpectedGridRow(int width, std::initializer_list<std::pair<int, char>> lines)
{
    std::string row(static_cast<std::size_t>(width), '.');
    for (const auto& [column, kind] : lines)
        row[static_cast<std::size_t>(column)] = kind;
    return row;
}

std::string EveryTenthGridColumn(int first, int last, char kind)
{
    std::string row(101, '.');
    for (int column = first; column <= last; column += 10)
        row[static_cast<std::size_t>(column)] = kind;
    return row;
}

TEST(GridGraphicsTest, VerticalLinesStepOutwardsFromTheOrigin)
{
    {
        SCOPED_TRACE("default at the minimum");
        CGridFixture fixture(0.0, 0.0, 101, 5);
        fixture.xConfig.SetPositionsCount(11);
        fixture.graphics.SetShowYLines(false);
        fixture.Draw();
        std::string expected = EveryTenthGridColumn(10, 100, 'm');
        expected[0] = 'o';
        EXPECT_EQ(fixture.ReadRow(2), expected);
    }
    {
        SCOPED_TRACE("default in the middle");
        CGridFixture fixture(5.0, 0.0, 101, 5);
        fixture.xConfig.SetPositionsCount(11);
        fixture.graphics.SetShowYLines(false);
        fixture.Draw();
        std::string expected = EveryTenthGridColumn(0, 100, 'm');
        expected[50] = 'o';
        EXPECT_EQ(fixture.ReadRow(2), expected);
    }
    {
        SCOPED_TRACE("one subdivision, the origin off the steps of the zoom window");
        // Zoom 2 shows 6 of the 11 positions, 0.2 apart; the offset moves the origin to 0.05.
        // Main lines at 25 .. 85, subdivisions halfway, and one past the last main line at 95
        // (the next main column, 105, lies outside).
        CGridFixture fixture(1.0, 0.0, 101, 5);
        fixture.xConfig.SetPositionsCount(11);
        fixture.xConfig.SetZoom(2.0);
        fixture.xConfig.SetOffset(0.15);
        fixture.graphics.SetXSubdivCount(1);
        fixture.graphics.SetShowYLines(false);
        fixture.Draw();
        EXPECT_EQ(fixture.ReadRow(2),
                  ExpectedGridRow(101, {{5, 'o'}, {15, 's'}, {25, 'm'}, {35, 's'}, {45, 'm'},
                                        {55, 's'}, {65, 'm'}, {75, 's'}, {85, 'm'}, {95, 's'}}));
    }
    {
        SCOPED_TRACE("a main line just left of column 0 rounds onto it");
        // The origin at 0.19: the step to the left lands on column -1, which rounds to 0.
        CGridFixture fixture(0.0, 0.0, 101, 5);
        fixture.xConfig.SetPositionsCount(11);
        fixture.xConfig.SetZoom(2.0);
        fixture.xConfig.SetOffset(-0.19);
        fixture.graphics.SetShowYLines(false);
        fixture.Draw();
        EXPECT_EQ(fixture.ReadRow(2),
                  ExpectedGridRow(101, {{0, 'm'}, {19, 'o'}, {39, 'm'}, {59, 'm'}, {79, 'm'},
                                        {99, 'm'}}));
    }
}

TEST(GridGraphicsTest, AContinuousAxisDrawsALinePerColumn)
{
    CGridFixture fixture(0.0, 0.0, 40, 5);
    fixture.graphics.SetShowYLines(false);
    fixture.Draw();
    EXPECT_EQ(fixture.ReadRow(2), "o" + std::string(39, 'm'));
}

TEST(GridGraphicsTest, HiddenOrTooFewPositionsDrawNothingOrOnlyTheOrigin)
{
    {
        SCOPED_TRACE("x lines hidden");
        CGridFixture fixture(5.0, 0.0, 101, 5);
        fixture.xConfig.SetPositionsCount(11);
        fixture.graphics.SetShowXLines(false);
        fixture.graphics.SetShowYLines(false);
        fixture.Draw();
        EXPECT_EQ(fixture.ReadRow(2), std::string(101, '.'));
    }
    {
        SCOPED_TRACE("one position on each axis");
        CGridFixture fixture(5.0, 5.0, 101, 21);
        fixture.xConfig.SetPositionsCount(1);
        fixture.yConfig.SetPositionsCount(1);
        fixture.Draw();
        // Only the x origin line (a single position is position 0); the y axis draws nothing,
        // not even its origin.
        EXPECT_EQ(fixture.ReadRow(3), ExpectedGridRow(101, {{0, 'o'}}));
        EXPECT_EQ(fixture.ReadColumn(20), std::string(21, '.'));
    }
}

TEST(GridGraphicsTest, HorizontalLinesAndTheLayersOrder)
{
    // 11 x 11 positions on 101 x 51: rows of position p are 50 - round(50 p).
    CGridFixture fixture(5.0, 0.0, 101, 51);
    fixture.xConfig.SetPositionsCount(11);
    fixture.yConfig.SetPositionsCount(11);
    fixture.Draw();
    std::string column(51, '.');
    for (int row = 0; row < 50; row += 5)
        column[static_cast<std::size_t>(row)] = 'm';
    column[50] = 'o';
    EXPECT_EQ(fixture.ReadColumn(25), column);
    // The horizontal lines cross the vertical main lines on top of them, the x origin line
    // crosses everything on top.
    EXPECT_EQ(fixture.ReadColumn(60)[50], 'o');
    EXPECT_EQ(fixture.ReadColumn(50)[10], 'o');
    EXPECT_EQ(fixture.ReadRow(12), EveryTenthGridColumn(0, 100, 'm').replace(50, 1, "o"));
}

TEST(GridGraphicsTest, ExtraPixelsFollowZoomAndSize)
{
    CGridFixture fixture(0.0, 0.0, 200, 100);
    Testing::CEventCount changes(fixture.graphics.GetExtraPixelsChangedEvent());
    EXPECT_EQ(fixture.graphics.GetXExtraPixels(), 0.0);
    fixture.xConfig.SetZoom(2.0);
    EXPECT_EQ(fixture.graphics.GetXExtraPixels(), 200.0);
    fixture.yConfig.SetZoom(1.5);
    EXPECT_EQ(fixture.graphics.GetYExtraPixels(), 50.0);
    fixture.graphics.SetSize({100, 100});
    EXPECT_EQ(fixture.graphics.GetXExtraPixels(), 100.0);
    EXPECT_EQ(changes.count, 3);
}

TEST(GUIGridTest, SubdividedGridLooksAsItsReference)
{
    const Objects::CParamInfo xInfo = MakeRealAxis(-12.0, 12.0, 0.0);
    const Objects::CParamInfo yInfo = MakeRealAxis(0.0, 100.0, 25.0);
    Corvex::Testing::CLightWidgetHarness harness({180, 120});
    ASSERT_TRUE(harness.IsShown());
    auto* const grid = new CGUIGrid(&xInfo, &yInfo);
    grid->GetXConfig().SetPositionsCount(7);
    grid->GetYConfig().SetPositionsCount(5);
    CGridGraphics& graphics = grid->GetGridGraphics();
    graphics.SetColor({150, 150, 160});
    graphics.SetOriginColor({250, 220, 90});
    graphics.SetOriginLineWidth(2.0);
    graphics.SetSubdivColor({80, 90, 100});
    graphics.SetXSubdivCount(1);
    graphics.SetYSubdivCount(3);
    graphics.SetSize({160, 100});
    EXPECT_FALSE(grid->IsMouseSensitive());
    harness.AddWidget(*grid, {10, 10}, true);
    const auto image = harness.Capture();
    EXPECT_TRUE(
        Corvex::Testing::MatchesReference(image.get(), "gui/param-widgets/grid.png", {8, 0.002}));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
