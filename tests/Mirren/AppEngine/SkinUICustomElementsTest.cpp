// Elements an application adds to the skin language: a custom widget made for its element, drawn
// into the window's device context at the display's scale, bound once the model is linked and
// unbound and deleted with the skin, in a skin widget shown in a headless window.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/CustomWidgetWrapper.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinUIFactory.h"
#include "Platform/Dpi.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/SkinWidgetPicture.h"
#include "tests/Support/SwatchCustomWidget.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Mirren::AppEngine
{
namespace
{

using Corvex::Testing::CSkinWidgetPictureFixture;
using Corvex::Testing::CSwatchFactory;
using Corvex::Testing::CSwatchRecord;
using Corvex::Testing::SkinPicturePixel;

constexpr const char* kSwatchSkin = "<SKIN width='40' height='20' background_color='#FFFFFF'><ROW>"
                                    "<WIDGET width='10' height='20' background_color='#FF0000'/>"
                                    "<SWATCH width='20' height='16'/>"
                                    "</ROW></SKIN>";

// At 144 DPI the swatch paints at device scale 1.5 beside a red box, bound once with the skin
// widget as its host, and goes with the skin: unbound once and deleted once.
TEST(SkinUICustomElementsTest, ACustomElementDrawsAtTheDisplayScaleAndGoesWithTheSkin)
{
    CSwatchRecord record;
    {
        CSkinWidgetPictureFixture fixture(40, 20);
        Platform::Headless::RemoveMonitors();
        Platform::Headless::AddMonitor({0, 0, 2880, 1620}, 144);
        Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
        EXPECT_TRUE(fixture.widget.GetUIFactory().GetHandler().AddCustomWidget(
            "SWATCH", new CSwatchFactory(record), true));
        ASSERT_TRUE(fixture.LoadAndShow(kSwatchSkin));
        const Corvex::Testing::CSkinPicture picture = fixture.Picture();
        Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::Unaware);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(
            Corvex::Testing::MatchesReference(picture.get(), "skins/custom-element-scale-1.5.png"));
        ASSERT_FALSE(record.drawScales.empty());
        EXPECT_EQ(record.drawScales.back(), 1.5);

        // The pre-pass makes one, binds and unbinds it and drops it; the full pass keeps the
        // second.
        EXPECT_EQ(record.made, 2);
        EXPECT_EQ(record.deletions, 1);
        EXPECT_EQ(record.bindings, 2);
        ASSERT_EQ(record.boundHosts.size(), 2u);
        EXPECT_EQ(record.boundHosts.back(), &fixture.widget);
        EXPECT_EQ(fixture.widget.GetSkinData().GetSkinModel()->GetObjects().GetObject(
                      "mirrenUI.current_widget"),
                  nullptr);
        const int unbindingsBeforeClose = record.unbindings;
        fixture.widget.Close();
        EXPECT_EQ(record.unbindings, unbindingsBeforeClose + 1);
        EXPECT_EQ(record.deletions, 2);
    }
    EXPECT_EQ(record.deletions, 2);
}

// A custom element that learns its size only after the skin is laid out (as an embedded editor
// does when it opens) and tells its host: its cell, the column and the skin's content make room
// for it, and give the room back when it shrinks. The skin and the column have no size of their
// own; the swatch starts at 0 x 0 under an 80 x 20 text.
TEST(SkinUICustomElementsTest, ACustomElementThatGrowsAfterLoadingGrowsTheColumnAndTheSkinsContent)
{
    CSwatchRecord record;
    CSkinWidgetPictureFixture fixture(400, 300);
    EXPECT_TRUE(fixture.widget.GetUIFactory().GetHandler().AddCustomWidget(
        "SWATCH", new CSwatchFactory(record), true));
    ASSERT_TRUE(fixture.LoadAndShow("<SKIN background_color='#FFFFFF'><COLUMN>"
                                    "<TEXT value='' width='80' height='20'/><SWATCH/>"
                                    "</COLUMN></SKIN>"));
    ASSERT_FALSE(record.boundNotifiers.empty());
    auto* const wrapper = dynamic_cast<CCustomWidgetWrapper*>(record.boundNotifiers.back());
    ASSERT_NE(wrapper, nullptr);
    // The light root of the skin, laid out around the column.
    GUI::ILightWidget* const content = wrapper->GetParent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(0, 0));
    EXPECT_EQ(content->GetSize(), Core::C2DSize(80, 20));

    struct SCase
    {
        Core::C2DSize widget;
        Core::C2DSize content;
        // The column centres its children.
        int x;
    };
    const SCase cases[] = {
        {{300, 200}, {300, 220}, 0}, {{50, 10}, {80, 30}, 15}, {{0, 0}, {80, 20}, 40}};
    ICustomNative2DRenderer* const renderer = wrapper->GetCustomWidget()->GetNativeRenderer();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.widget.width);
        renderer->SetWidth(c.widget.width);
        renderer->SetHeight(c.widget.height);
        wrapper->UpdatePreferredSize();
        Platform::Headless::Pump();
        EXPECT_EQ(wrapper->GetSize(), c.widget);
        EXPECT_EQ(wrapper->GetPosition(), Core::C2DPoint(c.x, 20));
        EXPECT_EQ(content->GetSize(), c.content);
    }
}

// A custom element registered as TEXT replaces the built-in one from the next load on.
TEST(SkinUICustomElementsTest, ACustomElementNamedTextReplacesTheBuiltInFromTheNextLoad)
{
    CSkinWidgetPictureFixture fixture(40, 20);
    const char* const skin = "<SKIN width='40' height='20' background_color='#FFFFFF'>"
                             "<TEXT value='' width='20' height='16'/></SKIN>";
    ASSERT_TRUE(fixture.LoadAndShow(skin));
    EXPECT_EQ(SkinPicturePixel(fixture.Picture().get(), 20, 10), 0xFFFFFFu);

    CSwatchRecord record;
    EXPECT_TRUE(fixture.widget.GetUIFactory().GetHandler().AddCustomWidget(
        "TEXT", new CSwatchFactory(record), true));
    EXPECT_EQ(record.made, 0);
    fixture.widget.Close();
    ASSERT_TRUE(fixture.LoadAndShow(skin));
    EXPECT_EQ(record.made, 2);
    const Corvex::Testing::CSkinPicture picture = fixture.Picture();
    // The swatch of 20 x 16 in the middle of the skin, where the text was.
    EXPECT_EQ(SkinPicturePixel(picture.get(), 5, 10), 0xFFFFFFu);
    EXPECT_EQ(SkinPicturePixel(picture.get(), 11, 3), 0xFF8000u);
    EXPECT_EQ(SkinPicturePixel(picture.get(), 20, 10), 0x102080u);
}

} // namespace
} // namespace Mirren::AppEngine
