// The colours of skin elements' drawers as parameters, on real drawers: which values exist, their
// descriptions and attributes, what a write does to the colour and when the drawer redraws, and
// what is left out. The widget background and the svg values are tried through the builder.
#include "Mirren/AppEngine/DrawerExposure.h"

#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/SVGSourceGraphics.h"
#include "Mirren/Graphics/TextDrawer.h"

#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace DrawerExposureTestDetail
{

using CDrawerTextValue = Core::TValue<const char*, Core::CEventProvider, Core::StringEqualFunctor>;

// A component read back: the byte times the float nearest to 1 / 255, widened.
double ComponentOf(uint8_t byte)
{
    // The product is taken in float and only then widened, so that the exact EXPECT_EQ comparisons
    // hold: 128 gives a float near 0.50196, which is not the double 128 / 255.0.
    return static_cast<double>(static_cast<float>(byte) * (1.0f / 255.0f));
}

} // namespace DrawerExposureTestDetail

using namespace DrawerExposureTestDetail;

class DrawerExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    DrawerExposureTest() { drawer.SetSize({100, 20}); }

    // Adds the three component ids of a colour, such as t.text_color.r, to the ids the skin refers
    // to. A component that is not referred to gets no value, so a test has to call this before it
    // exposes a drawer.
    void ReferColors(const char* prefix)
    {
        for (const char* component : {".r", ".g", ".b"})
            model->GetRequiredIds().Add((std::string(prefix) + component).c_str());
    }

    // Stands before the drawer, which takes its address, and so also outlives it.
    CDrawerTextValue text;
    Graphics::CTextDrawer drawer{&text, false};
};

// Exposes the same drawer twice, first without and then with a background_color attribute, and
// shows that this attribute decides whether the background gets values.
TEST_F(DrawerExposureTest, ATextDrawerShowsItsColoursAsComponents)
{
    // The ids of the whole colours are referred to as well, yet the list below holds component ids
    // only.
    Refer({"t.text_color", "t.background_color"});
    ReferColors("t.text_color");
    ReferColors("t.background_color");
    drawer.SetTextColor(Core::CColor(10, 128, 200));
    ASSERT_TRUE(ExposeTextDrawerColors(*factory, drawer, Attributes({{"id", "t"}})));
    EXPECT_EQ(ObjectIds(),
              (std::vector<std::string>{"t.text_color.b", "t.text_color.g", "t.text_color.r"}));
    EXPECT_EQ(FindParam("t.text_color.r")->GetValue(), ComponentOf(10));
    EXPECT_EQ(FindParam("t.text_color.g")->GetValue(), ComponentOf(128));
    EXPECT_EQ(FindParam("t.text_color.b")->GetValue(), ComponentOf(200));
    // The default is the colour the drawer had when it was exposed.
    EXPECT_EQ(FindParam("t.text_color.g")->GetInfo().GetDefault(), ComponentOf(128));

    // An empty model for the second round, because the ids of the first one are already taken.
    model = std::make_unique<CSkinModel>(&timers, &invoker, nullptr, &log);
    factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
    ReferColors("t.text_color");
    ReferColors("t.background_color");
    ASSERT_TRUE(ExposeTextDrawerColors(*factory, drawer,
                                       Attributes({{"id", "t"}, {"background_color", "#000000"}})));
    EXPECT_EQ(ObjectIds().size(), 6u);
    for (const char* id : {"t.background_color.r", "t.background_color.g", "t.background_color.b"})
    {
        ASSERT_NE(FindParam(id), nullptr) << id;
        EXPECT_EQ(FindParam(id)->GetValue(), 0.0) << id;
    }
}

TEST_F(DrawerExposureTest, AComponentWriteKeepsTheOtherComponentsAndRedrawsOnlyOnAChange)
{
    ReferColors("t.text_color");
    drawer.SetTextColor(Core::CColor(10, 20, 30));
    ASSERT_TRUE(ExposeTextDrawerColors(*factory, drawer, Attributes({{"id", "t"}})));
    Param* green = FindParam("t.text_color.g");
    Testing::CExposureCountingCommand written;
    green->GetValueChangedEvent().AddListener(written);
    Testing::CExposureRedrawCounter redraws;
    drawer.GetRedrawEvents().AddListener(redraws);

    // The value is clamped to 0..1 and rounded to a byte: 0.5 * 255 = 127.5 is stored as 128, 1.5
    // as 255 and -0.2 as 0. The redraw counts add up over the rows; the second 0.5 leaves the
    // colour as it is and the count at 1.
    const struct
    {
        double written;
        uint8_t green;
        int redraws;
    } kCases[] = {{0.5, 128, 1}, {0.5, 128, 1}, {1.5, 255, 2}, {-0.2, 0, 3}};
    int writes = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.written);
        green->SetValue(c.written);
        ++writes;
        EXPECT_EQ(drawer.GetTextColor(), Core::CColor(10, c.green, 30));
        // Listeners of the value hear of each write, also of the one that changes no colour.
        EXPECT_EQ(written.runs, writes);
        EXPECT_EQ(redraws.redraws, c.redraws);
    }
    // The counter is a local, while the drawer belongs to the fixture and outlives it.
    drawer.GetRedrawEvents().RemoveListener(redraws);
}

TEST_F(DrawerExposureTest, ComponentDescriptionsAndTheirAttributes)
{
    ReferColors("t.text_color");
    ReferColors("t.background_color");
    // One r.max attribute serves the red component of both colours; green and blue keep the
    // maximum of 1.
    ASSERT_TRUE(ExposeTextDrawerColors(
        *factory, drawer,
        Attributes({{"id", "t"}, {"background_color", "#102030"}, {"r.max", "2"}})));
    for (const char* prefix : {"t.text_color", "t.background_color"})
    {
        SCOPED_TRACE(prefix);
        const struct
        {
            const char* component;
            double max;
        } kCases[] = {{"r", 2.0}, {"g", 1.0}, {"b", 1.0}};
        for (const auto& c : kCases)
        {
            const auto& info =
                FindParam((std::string(prefix) + "." + c.component).c_str())->GetInfo();
            EXPECT_STREQ(info.GetName(), c.component);
            EXPECT_EQ(info.GetMin(), 0.0);
            EXPECT_EQ(info.GetMax(), c.max);
            EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeReal);
            EXPECT_EQ(TextOf(info, 0.5), "0.50");
        }
    }
}

// Having nothing to expose is a success: all three functions return true and leave the model
// empty, first because no id is referred to, then because the id of the element is empty.
TEST_F(DrawerExposureTest, UnreferencedOrAnonymousElementsGetNoValues)
{
    Graphics::CSVGSourceGraphics svg;
    Graphics::CColorDrawer background(Core::CColor(), false);
    const auto named = Attributes({{"id", "x"}, {"background_color", "#ffffff"}});
    EXPECT_TRUE(ExposeTextDrawerColors(*factory, drawer, named));
    EXPECT_TRUE(ExposeWidgetBackgroundColor(*factory, &background, named));
    EXPECT_TRUE(ExposeSVGSourceValues(*factory, svg, named));
    EXPECT_TRUE(ObjectIds().empty());

    model->GetRequiredIds().Add("*");
    const auto anonymous = Attributes({{"id", ""}, {"background_color", "#ffffff"}});
    EXPECT_TRUE(ExposeTextDrawerColors(*factory, drawer, anonymous));
    EXPECT_TRUE(ExposeWidgetBackgroundColor(*factory, &background, anonymous));
    EXPECT_TRUE(ExposeSVGSourceValues(*factory, svg, anonymous));
    EXPECT_TRUE(ObjectIds().empty());
}

TEST_F(DrawerExposureTest, ARefusedComponentFailsTheResultButNotTheOthers)
{
    ReferColors("t.text_color");
    // Takes the id of the green component beforehand. The exposure then has to return false, but
    // red and blue must still be there.
    ASSERT_TRUE(model->AddCaptureParam("t.text_color.g", new DataModel::Objects::CCaptureParam(),
                                       &model->GetRequiredIds(), true));
    EXPECT_FALSE(ExposeTextDrawerColors(*factory, drawer, Attributes({{"id", "t"}})));
    EXPECT_NE(FindParam("t.text_color.r"), nullptr);
    EXPECT_NE(FindParam("t.text_color.b"), nullptr);
}

} // namespace Mirren::AppEngine
