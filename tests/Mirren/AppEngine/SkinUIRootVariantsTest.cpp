// The skin root and its containers in a skin widget shown in a headless window: the root's
// arrangements (light root, windowed widgets, the skin widget as root), its background picture,
// its size at a zoom, its answer to the mouse, and the sizes of columns, table rows and window
// contents as the skin gives them.
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Containers/Iterator.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/ImageGraphics.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Styles.h"
#include "tests/Mirren/AppEngine/SkinHalvesPictureSupport.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

class CRootVariantsTestWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(
            owner, {"::_Mirren_AppEngine_RootVariantsTestClass_", 0, Platform::Style::Popup, 0});
    }
};

class CRootVariantsCommand final : public Core::ICommand
{
public:
    void Execute() override {}
};

std::vector<GUI::ILightWidget*> RootVariantsChildrenOf(GUI::ILightWidget& parent)
{
    std::vector<GUI::ILightWidget*> children;
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(parent.GetChildren());
    for (it->First(); !it->IsDone(); it->Next())
        children.push_back(it->GetCurrent());
    return children;
}

struct CRootPlace
{
    int x;
    int y;
    int width;
    int height;
};

class SkinUIRootVariantsTest : public ::testing::Test
{
protected:
    SkinUIRootVariantsTest()
    {
        Platform::Headless::Reset();
        window.SetPosition({0, 0});
        window.SetSize({400, 300});
        folder = std::filesystem::temp_directory_path() /
                 ("skin-root-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~SkinUIRootVariantsTest() override
    {
        widget.Close();
        window.Destroy();
        Platform::Headless::Reset();
        std::filesystem::remove_all(folder);
    }

    bool LoadShown(const std::string& skin, double zoom = 1.0)
    {
        if (!window.IsCreated() &&
            (!window.Create(Platform::kNoWindow) || !widget.CreateInWindow(&window)))
            return false;
        const bool isLoaded = widget.Load(skin.c_str(), zoom, false);
        Platform::Headless::Pump();
        return isLoaded;
    }

    [[nodiscard]] std::vector<GUI::ILightWidget*> Roots()
    {
        return RootVariantsChildrenOf(widget.GetInternalLightWidget());
    }

    // The places of the light root's children, relative to the root, in document order.
    std::vector<CRootPlace> LeafPlaces()
    {
        std::vector<CRootPlace> places;
        const auto roots = Roots();
        if (roots.size() != 1)
            return places;
        for (GUI::ILightWidget* const child : RootVariantsChildrenOf(*roots.front()))
        {
            const Core::C2DPoint at = child->GetPosition();
            const Core::C2DSize size = child->GetSize();
            places.push_back({int(at.x), int(at.y), size.width, size.height});
        }
        return places;
    }

    [[nodiscard]] std::string PathOf(const char* name) const { return (folder / name).string(); }

    CGUISkinWidget widget;
    CRootVariantsTestWindow window;
    std::filesystem::path folder;
};

const char* const kTwoRootWidgets =
    "<WIDGET width='50' height='40'/><WIDGET width='30' height='20'/></SKIN>";

// By default a light root holds the skin's widgets; with light_mode "false" they are windowed
// widgets of their own; with system_widget "true" the skin widget itself is the root.
TEST_F(SkinUIRootVariantsTest, TheRootArrangementFollowsLightModeAndSystemWidget)
{
    const struct
    {
        const char* attributes;
        size_t roots;
        size_t rootChildren;
    } kCases[] = {
        {"", 1, 2},
        {" light_mode='true'", 1, 2},
        {" light_mode='false'", 0, 0},
        {" system_widget='true'", 2, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(LoadShown(std::string("<SKIN width='200' height='100' show_messages='false'") +
                              c.attributes + ">" + kTwoRootWidgets));
        const auto roots = Roots();
        ASSERT_EQ(roots.size(), c.roots);
        if (c.roots == 1)
        {
            EXPECT_EQ(roots[0]->GetSize(), Core::C2DSize(200, 100));
            EXPECT_EQ(RootVariantsChildrenOf(*roots[0]).size(), c.rootChildren);
        }
        if (c.roots == 2)
        {
            EXPECT_EQ(roots[0]->GetSize(), Core::C2DSize(50, 40));
            EXPECT_EQ(roots[1]->GetSize(), Core::C2DSize(30, 20));
        }
        widget.Close();
    }
}

// The root's size and its widgets' sizes are multiplied by the zoom, rounded half away from
// zero.
TEST_F(SkinUIRootVariantsTest, SizesFollowAPixelScaleOfOneAndAHalf)
{
    ASSERT_TRUE(LoadShown("<SKIN width='121' height='80' show_messages='false'>"
                          "<WIDGET width='10' height='5'/></SKIN>",
                          1.5));
    const auto roots = Roots();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->GetSize(), Core::C2DSize(182, 120));
    const auto places = LeafPlaces();
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].width, 15);
    EXPECT_EQ(places[0].height, 8);
}

// background_image: the picture as is, tiled or stretched (stretch wins); it replaces the
// background colour and a transparent background.
TEST_F(SkinUIRootVariantsTest, TheBackgroundImageIsDrawnAsTheSkinSays)
{
    Testing::WriteHalvesPng(PathOf("halves.png"));
    const struct
    {
        const char* attributes;
        const char* columns;
    } kCases[] = {
        {"", "rb--"},
        {" repeat='true'", "rbrb"},
        {" stretch='true'", "rrbb"},
        {" repeat='true' stretch='true'", "rrbb"},
        {" transparent='true' background_color='#00FF00'", "rb--"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(LoadShown("<SKIN show_messages='false' background_image='" +
                              PathOf("halves.png") + "'" + c.attributes + "/>"));
        auto* const image = dynamic_cast<Graphics::CImageGraphics*>(
            widget.GetInternalLightWidget().GetWrapper().GetHeld());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetImageSize(), Core::C2DSize(8, 2));
        image->SetSize({16, 2});
        Graphics::Testing::CImageTarget target(16, 2);
        image->Draw(*target.surface);
        std::string seen;
        for (const int x : {1, 5, 10, 14})
            seen += Testing::HalvesColourOf(target.Pixel(x, 1));
        EXPECT_EQ(seen, c.columns);
        widget.Close();
    }
}

// Without a picture: a colour, or nothing at all for a transparent top-level skin.
TEST_F(SkinUIRootVariantsTest, WithoutAnImageTheBackgroundIsAColourOrNothing)
{
    const struct
    {
        const char* attributes;
        bool isEmpty;
    } kCases[] = {
        {"", false},
        {" background_color='#102030'", false},
        {" transparent='true'", true},
        {" transparent='true' background_color='#102030'", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(LoadShown(std::string("<SKIN show_messages='false'") + c.attributes + "/>"));
        Graphics::I2DGraphics* const held = widget.GetInternalLightWidget().GetWrapper().GetHeld();
        EXPECT_EQ(dynamic_cast<Graphics::C2DEmptyGraphics*>(held) != nullptr, c.isEmpty);
        EXPECT_EQ(dynamic_cast<Graphics::CColorDrawer*>(held) != nullptr, !c.isEmpty);
        widget.Close();
    }
}

// The root answers the mouse by default only when a right click has something to run: the
// skin's own action, or a command its host had already.
TEST_F(SkinUIRootVariantsTest, TheRootIsMouseSensitiveWhenARightClickHasACommand)
{
    CRootVariantsCommand hostCommand;
    const struct
    {
        const char* attributes;
        bool hasHostCommand;
        bool isSensitive;
    } kCases[] = {
        {"", false, false},
        {" right_click_action=''", false, false},
        {" right_click_action='menu'", false, true},
        {" right_click_action='menu' mouse_sensitive='false'", false, false},
        {"", true, true},
        {" mouse_sensitive='0'", true, false},
        {" mouse_sensitive='true'", false, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.attributes) + (c.hasHostCommand ? " with a host command" : ""));
        widget.SetDefaultRightClickCommand(c.hasHostCommand ? &hostCommand : nullptr, false);
        ASSERT_TRUE(widget.GetSkinData().GetSkinModel()->AddConstAction(
            "menu", new DataModel::Objects::CAction(nullptr, false), nullptr, true));
        ASSERT_TRUE(LoadShown(std::string("<SKIN show_messages='false'") + c.attributes + "/>"));
        const auto roots = Roots();
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0]->IsMouseSensitive(), c.isSensitive);
        widget.Close();
    }
    widget.SetDefaultRightClickCommand(nullptr, false);
}

// A column's width: a number, a number with a unit (present, so no automatic width, and 0), or
// none (the content's). The 50-pixel widget is centred in its column and the next widget starts
// where the column ends: (width + 50) / 2 after the first.
TEST_F(SkinUIRootVariantsTest, AColumnWidthWithAUnitGivesNoWidth)
{
    const struct
    {
        const char* width;
        int nextX;
    } kCases[] = {
        {" width='12'", 31},
        {" width='12px'", 25},
        {" width='x'", 25},
        {"", 50},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(LoadShown(std::string("<SKIN width='300' height='200' show_messages='false'>"
                                          "<ROW><COLUMN") +
                              c.width +
                              "><WIDGET width='50' height='40'/></COLUMN>"
                              "<WIDGET width='30' height='40'/></ROW></SKIN>"));
        const auto places = LeafPlaces();
        ASSERT_EQ(places.size(), 2u);
        EXPECT_EQ(places[1].x - places[0].x, c.nextX);
        widget.Close();
    }
}

// Row heights: a per-cent of the table's height, pixels, or none for text that is no number.
TEST_F(SkinUIRootVariantsTest, TableRowHeightsArePercentsPixelsOrNone)
{
    ASSERT_TRUE(LoadShown("<SKIN width='300' height='200' show_messages='false'>"
                          "<TABLE height='100' spacing='0'>"
                          "<TABLE_ROW height='50%'><WIDGET width='10' height='10'/></TABLE_ROW>"
                          "<TABLE_ROW height='40'><WIDGET width='10' height='10'/></TABLE_ROW>"
                          "<TABLE_ROW height='x'><WIDGET width='10' height='10'/></TABLE_ROW>"
                          "<TABLE_ROW><WIDGET width='10' height='10'/></TABLE_ROW>"
                          "</TABLE></SKIN>"));
    const auto places = LeafPlaces();
    ASSERT_EQ(places.size(), 4u);
    // Each 10-pixel widget is centred in its row: rows of 50, 40 and 10 (the third has no
    // height of its own, so its content's) put them 20, 65, 90 and 100 below the table's top.
    EXPECT_EQ(places[1].y - places[0].y, 45);
    EXPECT_EQ(places[2].y - places[1].y, 25);
    EXPECT_EQ(places[3].y - places[2].y, 10);
}

// A WINDOW's content widget takes the window's id followed by ".content", and so its values;
// the window's own opacity stays with the window.
TEST_F(SkinUIRootVariantsTest, AWindowsContentTakesTheIdWithContent)
{
    ASSERT_TRUE(LoadShown("<SKIN show_messages='false'>"
                          "<MODEL><EXPOSED_OBJECTS object_ids='w.content.background_color.r;"
                          "w.background_color.r'/></MODEL>"
                          "<WINDOW id='w' opacity='0.5' background_color='#FF0000'>"
                          "<WIDGET width='10' height='10'/></WINDOW></SKIN>"));
    Runtime::IDynamicObject* const red =
        widget.GetSkinData().GetSkinModel()->GetObjects().GetObject("w.content.background_color.r");
    EXPECT_NE(red, nullptr);
    EXPECT_EQ(widget.GetSkinData().GetSkinModel()->GetObjects().GetObject("w.background_color.r"),
              nullptr);
}

// window.opacity: a fraction, or a per-cent with "%", limited to 0 to 1; 1 without one. The
// skin's "window.opacity" value starts from it and "window.loaded" follows the skin's life.
TEST_F(SkinUIRootVariantsTest, TheWindowOpacityIsLimitedAndBecomesTheValuesDefault)
{
    const struct
    {
        const char* attribute;
        double opacity;
    } kCases[] = {
        {"", 1.0},
        {" window.opacity='0.25'", 0.25},
        {" window.opacity='50%'", 0.5},
        {" window.opacity='150%'", 1.0},
        {" window.opacity='-0.5'", 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attribute);
        ASSERT_TRUE(LoadShown(std::string("<SKIN show_messages='false'") + c.attribute +
                              "><MODEL><EXPOSED_OBJECTS object_ids='window.opacity;"
                              "window.loaded'/></MODEL></SKIN>"));
        auto& objects = widget.GetSkinData().GetSkinModel()->GetObjects();
        auto* const opacity = objects.GetTypedObject<ISkinModel::Param>("window.opacity", false);
        auto* const loaded = objects.GetTypedObject<ISkinModel::ConstParam>("window.loaded", false);
        ASSERT_NE(opacity, nullptr);
        ASSERT_NE(loaded, nullptr);
        EXPECT_DOUBLE_EQ(opacity->GetInfo().GetDefault(), c.opacity);
        EXPECT_DOUBLE_EQ(loaded->GetValue(), 1.0);
        widget.Close();
    }
}

// "window.loaded" tells whether the skin runs in its window: not while it waits for one, nor once
// the window is gone, and again when a new window starts it; each change is announced.
TEST_F(SkinUIRootVariantsTest, TheWindowsLoadedValueFollowsTheSkinsStartAndStop)
{
    class CCountingCommand final : public Core::ICommand
    {
    public:
        void Execute() override { ++runs; }
        int runs = 0;
    } changes;
    ASSERT_TRUE(widget.Load("<SKIN show_messages='false'><MODEL><EXPOSED_OBJECTS "
                            "object_ids='window.loaded'/></MODEL></SKIN>",
                            1.0, false));
    auto* const loaded =
        widget.GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::ConstParam>(
            "window.loaded", false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_DOUBLE_EQ(loaded->GetValue(), 0.0) << "loaded, but not started without a window";
    loaded->GetValueChangedEvent().AddListener(changes);

    const struct
    {
        bool isShown;
        double value;
    } kSteps[] = {{true, 1.0}, {false, 0.0}, {true, 1.0}};
    int expectedChanges = 0;
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.isShown ? "shown" : "window gone");
        if (step.isShown)
            ASSERT_TRUE(window.Create(Platform::kNoWindow) && widget.CreateInWindow(&window));
        else
            window.Destroy();
        Platform::Headless::Pump();
        EXPECT_DOUBLE_EQ(loaded->GetValue(), step.value);
        EXPECT_EQ(changes.runs, ++expectedChanges);
    }
    loaded->GetValueChangedEvent().RemoveListener(changes);
}

} // namespace
} // namespace Mirren::AppEngine
