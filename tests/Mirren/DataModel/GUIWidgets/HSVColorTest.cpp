// Hue, saturation and value read from colours, and the colours met between two ends.
#include "Mirren/DataModel/GUIWidgets/HSVColor.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

struct CHSVCase
{
    Core::CColor color;
    CHSVColor expected;
};

TEST(HSVColorTest, ColoursConvertToHueSaturationAndValue)
{
    const std::vector<CHSVCase> cases = {
        {{0, 0, 0}, {0.0, 0.0, 0.0}},
        {{255, 255, 255}, {0.0, 0.0, 255.0}},
        {{128, 128, 128}, {0.0, 0.0, 128.0}},
        {{255, 0, 0}, {0.0, 1.0, 255.0}},
        {{0, 255, 0}, {2.0, 1.0, 255.0}},
        {{0, 0, 255}, {4.0, 1.0, 255.0}},
        {{255, 255, 0}, {1.0, 1.0, 255.0}},
        {{255, 0, 255}, {5.0, 1.0, 255.0}},
        // Red the largest with blue above green: the negative hue comes round to the top.
        {{200, 50, 100}, {6.0 - 50.0 / 150.0, 0.75, 200.0}},
        {{100, 200, 50}, {2.0 - 50.0 / 150.0, 0.75, 200.0}},
        {{50, 100, 200}, {4.0 - 50.0 / 150.0, 0.75, 200.0}},
    };
    for (const CHSVCase& each : cases)
    {
        SCOPED_TRACE(::testing::Message() << int{each.color.red} << "," << int{each.color.green}
                                          << "," << int{each.color.blue});
        const CHSVColor hsv = ColorToHSV(each.color);
        EXPECT_DOUBLE_EQ(hsv.hue, each.expected.hue);
        EXPECT_DOUBLE_EQ(hsv.saturation, each.expected.saturation);
        EXPECT_DOUBLE_EQ(hsv.value, each.expected.value);
        // Either end alone gives a colour of a whole hue back (others may lose one to the
        // truncation).
        if (hsv.hue == static_cast<int>(hsv.hue))
        {
            EXPECT_EQ(GetFractionColor(hsv, hsv, 0.0), each.color);
        }
    }
}

struct CFractionCase
{
    Core::CColor low;
    Core::CColor high;
    double fraction;
    Core::CColor expected;
};

TEST(HSVColorTest, FractionsInterpolateHueSaturationAndValue)
{
    const Core::CColor black{0, 0, 0};
    const Core::CColor white{255, 255, 255};
    const Core::CColor red{255, 0, 0};
    const Core::CColor blue{0, 0, 255};
    const std::vector<CFractionCase> cases = {
        {black, white, 0.0, {0, 0, 0}},
        {black, white, 0.25, {63, 63, 63}},
        {black, white, 0.5, {127, 127, 127}},
        {black, white, 1.0, {255, 255, 255}},
        // Through green at hue 2, not through magenta.
        {red, blue, 0.5, {0, 255, 0}},
        {red, blue, 0.25, {255, 255, 0}},
        {red, blue, 0.75, {0, 255, 255}},
        {red, blue, 1.0, blue},
        // White has hue 0: pale reds with green and blue equal, truncated.
        {white, red, 0.5, {255, 127, 127}},
        {white, red, 0.3, {255, 178, 178}},
        {white, red, 1.0, red},
        // A grey value of 1.5 truncates to 1.
        {black, {3, 3, 3}, 0.5, {1, 1, 1}},
    };
    for (const CFractionCase& each : cases)
    {
        SCOPED_TRACE(::testing::Message() << "fraction " << each.fraction);
        const Core::CColor color =
            GetFractionColor(ColorToHSV(each.low), ColorToHSV(each.high), each.fraction);
        EXPECT_EQ(int{color.red}, int{each.expected.red});
        EXPECT_EQ(int{color.green}, int{each.expected.green});
        EXPECT_EQ(int{color.blue}, int{each.expected.blue});
    }
}

TEST(HSVColorTest, FractionsBeyondTheEndsStayWithinBytes)
{
    const CHSVColor red = ColorToHSV({255, 0, 0});
    const CHSVColor magenta = ColorToHSV({255, 0, 255});
    EXPECT_EQ(GetFractionColor(red, magenta, 1.5), (Core::CColor{255, 0, 0}));
    EXPECT_EQ(GetFractionColor(magenta, red, 1.5), (Core::CColor{255, 0, 0}));
    EXPECT_EQ(GetFractionColor(ColorToHSV({0, 0, 0}), ColorToHSV({255, 255, 255}), 2.0),
              (Core::CColor{255, 255, 255}));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
