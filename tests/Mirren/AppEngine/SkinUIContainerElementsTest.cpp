/*
 * Loads short skin texts into a skin widget hosted by a headless window and checks what the
 * container elements made of them: places and sizes of light widgets, values in the skin model,
 * the right-click command and the report of a failed load. LoadShown creates the host window on
 * its first call and afterwards just loads, so one test can run several skins in the same window,
 * closing the widget between them. LeafPlaces and ContainerChildrenOf read the result back from
 * the widget's light tree. The fixture resets the headless desktop before and after each test, so
 * that tests start from the same state.
 */
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Containers/Iterator.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Gives the widget a host with its own window class and the popup style; LoadShown creates it
// without an owner.
class CContainerTestWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner,
                                  {"::_Mirren_AppEngine_ContainerTestClass_", 0,
                                   Platform::Style::Popup, 0});
    }
};

// Position and size of one light widget; the position is counted from the origin handed to
// Collect, the size is the widget's own.
struct CContainerPlace
{
    int x;
    int y;
    int width;
    int height;
};

// Copies the child pointers into a vector so that tests can count and index them. GetChildren
// hands over a new iterator, which the unique_ptr deletes; the children themselves are borrowed
// and must not be used after the skin is closed.
std::vector<GUI::ILightWidget*> ContainerChildrenOf(GUI::ILightWidget& parent)
{
    std::vector<GUI::ILightWidget*> children;
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(parent.GetChildren());
    for (it->First(); !it->IsDone(); it->Next())
        children.push_back(it->GetCurrent());
    return children;
}

// A skin widget in a headless top-level window; the skin's UI root is the only child of the
// widget's internal light widget.
class SkinUIContainerElementsTest : public ::testing::Test
{
protected:
    SkinUIContainerElementsTest()
    {
        // Position and size are set while there is no native window yet; LoadShown creates it
        // later.
        Platform::Headless::Reset();
        window.SetPosition({0, 0});
        window.SetSize({400, 300});
    }
    ~SkinUIContainerElementsTest() override
    {
        // The native window is destroyed before the desktop is reset, and both happen while the
        // widget and window members still exist.
        window.Destroy();
        Platform::Headless::Reset();
    }

    // Returns false both when the host cannot be created and when the skin does not load. The pump
    // runs in either case once a load was tried, so that callers look at the state after the
    // pending window messages.
    bool LoadShown(const std::string& skin)
    {
        if (!window.IsCreated() &&
            (!window.Create(Platform::kNoWindow) || !widget.CreateInWindow(&window)))
            return false;
        const bool isLoaded = widget.Load(skin.c_str(), 1.0, false);
        Platform::Headless::Pump();
        return isLoaded;
    }

    // The places of the UI root's leaf widgets, in document order, relative to the root.
    std::vector<CContainerPlace> LeafPlaces()
    {
        std::vector<CContainerPlace> places;
        const auto roots = ContainerChildrenOf(widget.GetInternalLightWidget());
        // An empty result makes the caller's size assertion fail before it indexes a place that is
        // not there.
        if (roots.size() != 1)
            return places;
        Collect(*roots.front(), {0, 0}, places);
        return places;
    }

    // Goes down one level, which is enough here: groups, tables and rows show up as layout and not
    // as light widgets, so the table test finds just its three WIDGETs.
    static void Collect(GUI::ILightWidget& parent, Core::C2DPoint origin,
                        std::vector<CContainerPlace>& places)
    {
        for (GUI::ILightWidget* const child : ContainerChildrenOf(parent))
        {
            const Core::C2DPoint at = child->GetPosition();
            const Core::C2DSize size = child->GetSize();
            places.push_back({int(origin.x + at.x), int(origin.y + at.y), size.width,
                              size.height});
        }
    }

    CGUISkinWidget widget;
    CContainerTestWindow window;
};

// The skin is larger than the contents the tests put in it, so a group can keep its own size
// instead of being squeezed.
std::string ContainerSkin(const std::string& content)
{
    return "<SKIN width='300' height='200' show_messages='false'>" + content + "</SKIN>";
}

// Rows place their widgets side by side, columns and cells of any other layout type one under
// the other, with the spacing between them.
TEST_F(SkinUIContainerElementsTest, GroupCellsPlaceTheirWidgetsByTheirDirection)
{
    const std::string twoWidgets = "<WIDGET width='50' height='40' background_color='#FF0000'/>"
                                   "<WIDGET width='50' height='40'/>";
    // The second widget's offset from the first is the first one's size plus the spacing: 50 + 5 =
    // 55 across in a row, 40 + 5 = 45 down in a column. Among the CELL cases the layout type 'row'
    // alone turns the direction; 'horizontal' stacks like no type at all.
    const struct
    {
        const char* element;
        int secondX;
        int secondY;
    } kCases[] = {
        {"<ROW spacing='5'>", 55, 0},
        {"<COLUMN spacing='5'>", 0, 45},
        {"<CELL spacing='5'>", 0, 45},
        {"<CELL layout_type='horizontal' spacing='5'>", 0, 45},
        {"<CELL layout_type='row' spacing='5'>", 55, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.element);
        std::string element = c.element;
        // Cuts the tag name out for the closing tag: in "<ROW spacing='5'>" the first space is at
        // index 4, so three characters from index 1 give "ROW".
        const std::string name = element.substr(1, element.find_first_of(" >") - 1);
        ASSERT_TRUE(LoadShown(ContainerSkin(element + twoWidgets + "</" + name + ">")));
        const auto places = LeafPlaces();
        ASSERT_EQ(places.size(), 2u);
        EXPECT_EQ(places[0].width, 50);
        EXPECT_EQ(places[0].height, 40);
        // Differences are compared because the group's own place inside the 300 x 200 skin does
        // not matter here.
        EXPECT_EQ(places[1].x - places[0].x, c.secondX);
        EXPECT_EQ(places[1].y - places[0].y, c.secondY);
        widget.Close();
    }
}

// A table's rows stack with the vertical spacing, its cells sit side by side with the
// horizontal one.
TEST_F(SkinUIContainerElementsTest, TablesUseTheirOwnSpacings)
{
    ASSERT_TRUE(LoadShown(ContainerSkin(
        "<TABLE spacing='4' v_spacing='0'>"
        "<TABLE_ROW><WIDGET width='50' height='40'/><WIDGET width='30' height='40'/></TABLE_ROW>"
        "<TABLE_ROW><WIDGET width='50' height='20'/></TABLE_ROW>"
        "</TABLE>")));
    const auto places = LeafPlaces();
    ASSERT_EQ(places.size(), 3u);
    // The first cell's width is taken off, which leaves the bare gap of 4 between the cells.
    EXPECT_EQ(places[1].x - (places[0].x + places[0].width), 4);
    EXPECT_EQ(places[1].y, places[0].y);
    // The second row starts right under the 40 high first one because v_spacing is 0; with the
    // horizontal spacing it would start at 44.
    EXPECT_EQ(places[2].y, places[0].y + 40);
}

// A row outside a table fails the load with its message.
TEST_F(SkinUIContainerElementsTest, ARowOutsideATableFailsTheLoad)
{
    // The process id keeps test processes that run at the same time from sharing a report file.
    const std::string reportPath =
        ::testing::TempDir() + "container-elements-report-" + std::to_string(::getpid()) + ".txt";
    const std::string skin = "<SKIN show_messages='false' log_file_path='" + reportPath +
                             "'><TABLE_ROW/></SKIN>";
    EXPECT_FALSE(LoadShown(skin));
    EXPECT_FALSE(widget.IsLoaded());
    std::ifstream report(reportPath);
    std::stringstream text;
    // If the report was never written, nothing is copied, the text stays empty and the search
    // below fails.
    text << report.rdbuf();
    EXPECT_NE(text.str().find("Cannot TABLE_ROW element outside a TABLE element."),
              std::string::npos);
    std::remove(reportPath.c_str());
}

// The root takes the skin's size and information; a window builds and the skin still loads.
TEST_F(SkinUIContainerElementsTest, TheRootTakesTheSkinsSizeAndInformation)
{
    ASSERT_TRUE(LoadShown("<SKIN width='120' height='80' name='Plain' author='Someone' "
                          "show_messages='false'><WINDOW id='w' title='Other'>"
                          "<WIDGET width='10' height='10'/></WINDOW></SKIN>"));
    EXPECT_TRUE(widget.IsAlive());
    EXPECT_STREQ(widget.GetName(), "Plain");
    EXPECT_STREQ(widget.GetAuthor(), "Someone");
    // The skin text gives no engine version, so this value does not come from an attribute, unlike
    // the name and author.
    EXPECT_STREQ(widget.GetEngineVersion(), "2.7.4");
    const auto roots = ContainerChildrenOf(widget.GetInternalLightWidget());
    // The WINDOW's content does not become a second root of the widget, and its title has not
    // replaced the skin's name.
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots.front()->GetSize().width, 120);
    EXPECT_EQ(roots.front()->GetSize().height, 80);
}

// A visible WINDOW opens with its skin, modal or not; a modal one disables the skin's window
// while it is shown and gives it back when hidden.
TEST_F(SkinUIContainerElementsTest, AVisibleWindowOpensWithItsSkinModalOrNot)
{
    const struct
    {
        const char* modal;
        bool isHostEnabled;
    } kCases[] = {{"false", true}, {"true", false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.modal);
        // The visible property has to be listed in EXPOSED_OBJECTS before the model can be asked
        // for it by id.
        ASSERT_TRUE(LoadShown(ContainerSkin(
            std::string("<MODEL><EXPOSED_OBJECTS object_ids='w.visible'/></MODEL>"
                        "<WINDOW id='w' visible='true' modal='") +
            c.modal + "'><WIDGET width='10' height='10'/></WINDOW>")));
        auto* const visible = widget.GetSkinData().GetSkinModel()->GetObjects()
                                  .GetTypedObject<ISkinModel::Param>("w.visible", false);
        ASSERT_NE(visible, nullptr);
        EXPECT_EQ(visible->GetValue(), 1.0);
        EXPECT_EQ(Platform::IsWindowEnabled(window.GetNativeHandle()), c.isHostEnabled);
        // Writing 0 hides the window. The host must be enabled afterwards in both cases: the modal
        // window gives it back, the other one never took it.
        visible->SetValue(0.0);
        Platform::Headless::Pump();
        EXPECT_TRUE(Platform::IsWindowEnabled(window.GetNativeHandle()));
        widget.Close();
    }
}

// A WIDGET's background colour is a value of the skin only when the widget has a colour, and a
// write changes the colour it is filled with.
TEST_F(SkinUIContainerElementsTest, AWidgetsBackgroundColourIsAValueOnlyWithAColour)
{
    const struct
    {
        const char* color;
        bool isExposed;
    } kCases[] = {{"", false}, {"#FF0000", true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.color);
        // Red and blue are listed and green is left out, so one load shows both an exposed
        // component and one that nobody asked for.
        ASSERT_TRUE(LoadShown(ContainerSkin(
            std::string("<MODEL><EXPOSED_OBJECTS object_ids='w.background_color.r;"
                        "w.background_color.b'/></MODEL><WIDGET id='w' width='10' height='10' "
                        "background_color='") +
            c.color + "'/>")));
        auto& objects = widget.GetSkinData().GetSkinModel()->GetObjects();
        auto* const red = objects.GetTypedObject<ISkinModel::Param>("w.background_color.r", false);
        auto* const blue = objects.GetTypedObject<ISkinModel::Param>("w.background_color.b", false);
        EXPECT_EQ(objects.GetObject("w.background_color.g"), nullptr) << "not referred to";
        if (!c.isExposed)
        {
            EXPECT_EQ(red, nullptr);
            EXPECT_EQ(blue, nullptr);
            widget.Close();
            continue;
        }
        ASSERT_NE(red, nullptr);
        ASSERT_NE(blue, nullptr);
        // Components run from 0 to 1 in the model, so the FF of '#FF0000' reads as 1.0.
        EXPECT_EQ(red->GetValue(), 1.0);
        blue->SetValue(1.0);
        const auto roots = ContainerChildrenOf(widget.GetInternalLightWidget());
        ASSERT_EQ(roots.size(), 1u);
        const auto leaves = ContainerChildrenOf(*roots.front());
        ASSERT_EQ(leaves.size(), 1u);
        auto* const fill = dynamic_cast<Graphics::CColorDrawer*>(leaves.front()->GetGraphics());
        ASSERT_NE(fill, nullptr);
        // Writing 1.0 to blue turns (255, 0, 0) into (255, 0, 255); red and green keep their
        // values.
        EXPECT_EQ(fill->GetColor(), Core::CColor(255, 0, 255));
        widget.Close();
    }
}

// Variables set before a load reach the skin, and stay for the next load.
TEST_F(SkinUIContainerElementsTest, ReaderVariablesReachTheSkinAcrossLoads)
{
    widget.SetSkinVariable("SKIN_AUTHOR", "Someone Else");
    // The variable is set once, before the loop, so the second pass shows that closing the skin
    // did not clear it.
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        ASSERT_TRUE(LoadShown("<SKIN show_messages='false' author='$SKIN_AUTHOR$'/>"));
        EXPECT_STREQ(widget.GetAuthor(), "Someone Else");
        widget.Close();
    }
}

// Counts its runs, which tells apart commands that look the same from outside.
class CContainerTestCommand final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// right_click_action: absent leaves the host's default command, empty gives a command of its own
// that does nothing, an id the model's action once linked; unloading gives the default back.
TEST_F(SkinUIContainerElementsTest, TheRightClickActionReplacesTheDefaultCommand)
{
    CContainerTestCommand defaultCommand;
    CContainerTestCommand menuCommand;
    // Both commands are locals of the test, so neither the widget nor the action may take
    // ownership of them.
    widget.SetDefaultRightClickCommand(&defaultCommand, false);
    const struct
    {
        const char* attribute;
        bool isDefault;
        bool isMenu;
    } kCases[] = {
        {"", true, false},
        {" right_click_action=''", false, false},
        {" right_click_action='menu'", false, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attribute);
        // The action is added anew for each case and before the load, so that the id is known when
        // the skin's link to it is resolved.
        ASSERT_TRUE(widget.GetSkinData().GetSkinModel()->AddConstAction(
            "menu", new DataModel::Objects::CAction(&menuCommand, false), nullptr, true));
        ASSERT_TRUE(LoadShown(std::string("<SKIN show_messages='false'") + c.attribute + "/>"));
        Core::ICommand* const command = widget.GetRightClickCommand();
        ASSERT_NE(command, nullptr);
        // The pointer identifies the default command. The counts then separate the other two
        // cases: the empty attribute runs neither command, the id runs the menu command once.
        EXPECT_EQ(command == &defaultCommand, c.isDefault);
        command->Execute();
        EXPECT_EQ(menuCommand.count, c.isMenu ? 1 : 0);
        EXPECT_EQ(defaultCommand.count, c.isDefault ? 1 : 0);
        // Counts go back to 0 so that the next case can again expect exactly 0 or 1.
        menuCommand.count = 0;
        defaultCommand.count = 0;
        widget.Close();
        EXPECT_EQ(widget.GetRightClickCommand(), &defaultCommand);
    }
}

} // namespace
} // namespace Mirren::AppEngine
