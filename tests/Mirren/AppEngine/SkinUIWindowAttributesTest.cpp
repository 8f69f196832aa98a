// The builder's window attributes on the headless desktop: the style flags of a generic window,
// a skin window opened through its own open list over its parent window (centring, a single
// given coordinate, modality against the owner), the list made current for the content, and the
// attributes of the content.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/AppEngine/WindowContentAttributes.h"
#include "Mirren/GUI/GenericWindow.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Mirren::AppEngine
{
namespace SkinUIWindowAttributesTestDetail
{

// What the position values report while the window has no position of its own. It is 2 to the
// power of 53, which a double holds exactly, so comparing it with == is reliable.
constexpr double kNotPlaced = 9007199254740992.0;

// A plain popup top-level window.
class CWindowAttributesTestWindow final : public GUI::CWindow
{
public:
    // The popup style is the only one given, so the window brings no border or title bar of its
    // own.
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Mirren_AppEngine_WindowAttributesTestClass_", 0,
                                          Platform::Style::Popup, 0});
    }
};

// The headless desktop of one 1920 x 1080 monitor, made before the windows and reset after them.
struct CWindowAttributesTestDesktop
{
    // The default monitors are removed before the one here is added, so window positions don't
    // depend on another monitor.
    CWindowAttributesTestDesktop()
    {
        Platform::Headless::Reset();
        Platform::Headless::RemoveMonitors();
        Platform::Headless::AddMonitor({0, 0, 1920, 1080}, 96);
    }
    ~CWindowAttributesTestDesktop() { Platform::Headless::Reset(); }
};

// The windows outlive the skin, whose values and controllers hold them.
struct CWindowAttributesTestWindows
{
    // EXPECT is used because gtest's fatal assertions can't be used in a constructor. The child
    // window is just sized here; it is created later by the open list.
    CWindowAttributesTestWindows()
    {
        EXPECT_TRUE(parent.Create(Platform::kNoWindow));
        parent.SetPosition({100, 100});
        parent.SetSize({800, 600});
        parent.SetVisible(true);
        window.SetSize({300, 200});
    }
    ~CWindowAttributesTestWindows()
    {
        // The owned window goes before its owner.
        window.Destroy();
        parent.Destroy();
    }

    CWindowAttributesTestWindow parent;
    CWindowAttributesTestWindow window;
};

} // namespace SkinUIWindowAttributesTestDetail

using namespace SkinUIWindowAttributesTestDetail;

// The order of the bases matters. They are built from left to right, desktop, windows, then skin,
// and destroyed in reverse, so the skin lets go of the windows before they are destroyed, and the
// desktop is reset last.
class SkinUIWindowAttributesTest : public ::testing::Test,
                                   protected CWindowAttributesTestDesktop,
                                   protected CWindowAttributesTestWindows,
                                   protected Testing::CSkinUIBuilderTestBase
{
protected:
    // The window element (id "win") inside the parent window, as the open-window step builds
    // it: its attributes, then its creation queued on what is now the current list, its own.
    bool Build(CAttributeList values)
    {
        Containers::CNamedAttributes attributes = BuilderAttributes(values);
        attributes.SetValue("id", "win");
        CSkinWidgetLevel level;
        // Makes the parent the enclosing window of the level, from which the new window gets its
        // owner.
        level.window = &parent;
        handler.PushWidgetLevel(level, CSkinZOrderAnchors());
        // Applying the attributes makes the window's own open list current, so the list is read
        // after it and the creation queued below lands there. The test has to call PopOpenList to
        // return to the skin's list.
        const bool result = handler.ApplyWindowAttributes(window, attributes);
        windowList = dynamic_cast<CWidgetOpenList*>(handler.GetCurrentOpenList());
        handler.QueueOpenWindow(&window);
        return result;
    }
    // The skin is complete: its open list runs.
    void OpenSkin()
    {
        (void)dynamic_cast<CWidgetOpenList&>(*skinData.GetWidgetOpenList()).Execute();
        // Runs the waiting messages, so the checks that follow see the finished state.
        Platform::Headless::Pump();
    }
    void Write(const char* id, double value)
    {
        // The value exists only if the test referred to its id before Build. A failure here ends
        // this helper but not the calling test.
        Param* const param = FindParam(id);
        ASSERT_NE(param, nullptr) << id;
        param->SetValue(value);
        Platform::Headless::Pump();
    }
    [[nodiscard]] Core::C2DPoint CentredOverParent() const
    {
        // With the parent at 100, 100 this gives 100 + 250 = 350 across and 100 + 200 = 300 down.
        return {100 + (800 - 300) / 2, 100 + (600 - 200) / 2};
    }

    // Set by Build and not owned here; null if the current list is of another type.
    CWidgetOpenList* windowList = nullptr;
};

TEST_F(SkinUIWindowAttributesTest, StyleFlagsFollowTheElement)
{
    namespace Style = Platform::Style;
    // styleOn lists bits that must all be set and styleOff bits that must all be clear; a 0 leaves
    // that side unchecked. Resizing needs a literal "true", so "yes" leaves the thick frame off,
    // and switching off the title bar turns the window into a popup.
    const struct
    {
        const char* what;
        CAttributeList attributes;
        std::uint32_t styleOn;
        std::uint32_t styleOff;
        bool hasCloseBox;
        bool isFloating;
    } kCases[] = {
        {"defaults",
         {},
         Style::Border | Style::SysMenu | Style::MinimizeBox | Style::MaximizeBox,
         Style::ThickFrame | Style::Popup,
         true,
         false},
        {"resizable", {{"enable_resize", "true"}}, Style::ThickFrame, 0, true, false},
        {"resize is true-only", {{"enable_resize", "yes"}}, 0, Style::ThickFrame, true, false},
        {"borderless", {{"borderless", "true"}}, 0, Style::Border, true, false},
        {"no close box", {{"enable_close", "false"}}, 0, 0, false, false},
        {"no title bar", {{"enable_titlebar", "0"}}, Style::Popup, 0, true, false},
        {"no boxes",
         {{"enable_minimize", "false"}, {"enable_maximize", "false"}, {"enable_sys_menu", "0"}},
         0,
         Style::SysMenu | Style::MinimizeBox | Style::MaximizeBox,
         true,
         false},
        {"floating", {{"floating", "1"}}, 0, 0, true, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        GUI::CGenericWindow generic;
        // Flags are set from scratch.
        generic.SetGenericOptions(0xFFFFFFFFu);
        EXPECT_TRUE(handler.ApplyWindowFlags(generic, BuilderAttributes(c.attributes)));
        ASSERT_TRUE(generic.Create(Platform::kNoWindow));
        const Platform::WindowHandle handle = generic.GetNativeHandle();
        const auto style =
            static_cast<std::uint32_t>(Platform::GetWindowLongPtr(handle, Platform::Gwlp::Style));
        const auto exStyle =
            static_cast<std::uint32_t>(Platform::GetWindowLongPtr(handle, Platform::Gwlp::ExStyle));
        EXPECT_EQ(style & c.styleOn, c.styleOn);
        EXPECT_EQ(style & c.styleOff, 0u);
        // The close box is governed by the window class and not by the window's style bits, and
        // floating by the extended style, so each is read from its own place.
        EXPECT_EQ((Platform::GetClassStyle(handle) & Platform::ClassStyle::NoClose) == 0,
                  c.hasCloseBox);
        EXPECT_EQ((exStyle & Platform::ExStyle::ToolWindow) != 0, c.isFloating);
        generic.Destroy();
    }
}

TEST_F(SkinUIWindowAttributesTest, TheWindowsOwnListTakesItsCreationFirstAndItsContent)
{
    ASSERT_TRUE(Build({{"visible", "true"}}));
    ASSERT_NE(windowList, nullptr);
    // The cast brings both sides to the same interface before the addresses are compared.
    EXPECT_NE(static_cast<ISkinWidgetOpenList*>(windowList), skinData.GetWidgetOpenList());
    // The one entry is the creation Build queued. Neither that nor popping the list makes the
    // window; it stays uncreated until the skin's list runs.
    EXPECT_EQ(windowList->GetCount(), 1u);
    EXPECT_FALSE(windowList->IsOpen());
    handler.PopOpenList();
    EXPECT_EQ(handler.GetCurrentOpenList(), skinData.GetWidgetOpenList());
    EXPECT_FALSE(window.IsCreated());

    // Showing opens the list and runs its next pending entry: the window is made.
    OpenSkin();
    EXPECT_TRUE(windowList->IsOpen());
    EXPECT_TRUE(windowList->IsOpen(0));
    EXPECT_TRUE(window.IsCreated());
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(Platform::GetParent(window.GetNativeHandle()), parent.GetNativeHandle());
}

TEST_F(SkinUIWindowAttributesTest, AWindowWithoutPositionsOpensCentredOverItsParent)
{
    Refer({"win.h_position", "win.v_position"});
    ASSERT_TRUE(Build({{"visible", "true"}}));
    handler.PopOpenList();
    // Centring waits for the opening. Until then both values report that no position is set, and
    // afterwards the horizontal one reports the centred 350.
    EXPECT_EQ(FindParam("win.h_position")->GetValue(), kNotPlaced);
    EXPECT_EQ(FindParam("win.v_position")->GetValue(), kNotPlaced);
    OpenSkin();
    ASSERT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetPosition(), CentredOverParent());
    EXPECT_EQ(FindParam("win.h_position")->GetValue(), CentredOverParent().x);
}

TEST_F(SkinUIWindowAttributesTest, OnlyAVerticalPositionCentresTheWindowHorizontally)
{
    ASSERT_TRUE(Build({{"visible", "true"}, {"v_position", "40"}}));
    handler.PopOpenList();
    OpenSkin();
    ASSERT_TRUE(window.IsShown());
    // The given 40 is a screen coordinate, not an offset from the parent at 100, and the missing
    // horizontal one is still centred, so the window opens at 350, 40.
    EXPECT_EQ(window.GetPosition(), Core::C2DPoint(CentredOverParent().x, 40));
}

TEST_F(SkinUIWindowAttributesTest, AModalWindowDisablesItsOwnerWhileShown)
{
    Refer({"win.visible", "win.modal"});
    ASSERT_TRUE(Build({{"modal", "true"}, {"visible", "true"}}));
    handler.PopOpenList();
    OpenSkin();
    Write("win.visible", 1.0);
    ASSERT_TRUE(window.IsShown());
    // The owner is disabled just while the window is both shown and modal, so either hiding the
    // window or clearing win.modal must enable it again.
    EXPECT_FALSE(Platform::IsWindowEnabled(parent.GetNativeHandle()));
    Write("win.visible", 0.0);
    EXPECT_FALSE(window.IsShown());
    EXPECT_TRUE(Platform::IsWindowEnabled(parent.GetNativeHandle()));
    // Leaving the modal state while shown gives the owner back too.
    Write("win.visible", 1.0);
    EXPECT_FALSE(Platform::IsWindowEnabled(parent.GetNativeHandle()));
    Write("win.modal", 0.0);
    EXPECT_TRUE(window.IsShown());
    EXPECT_TRUE(Platform::IsWindowEnabled(parent.GetNativeHandle()));
}

TEST_F(SkinUIWindowAttributesTest, TheContentIsTheWindowsIdDotContentAndKeepsItsOwnLooks)
{
    const auto element = BuilderAttributes({{"id", "w"},
                                            {"visible", "false"},
                                            {"display", "false"},
                                            {"opacity", "50%"},
                                            {"h_position", "10"},
                                            {"v_position", "20"},
                                            {"layout_type", "row"},
                                            {"mouse_sensitive", "false"}});
    Containers::CNamedAttributes content;
    // Left in the target on purpose: the attributes made for the content replace what was there
    // and don't add to it.
    content.SetValue("left_over", "1");
    // Visibility, opacity and position stay with the window, so the content doesn't apply them a
    // second time. Layout is passed on, and mouse_sensitive becomes "true" even though the element
    // says "false".
    MakeWindowContentAttributes(content, element);
    EXPECT_STREQ(content.GetValue("id"), "w.content");
    for (const char* name :
         {"visible", "display", "opacity", "h_position", "v_position", "left_over"})
        EXPECT_EQ(content.GetValue(name), nullptr) << name;
    EXPECT_STREQ(content.GetValue("layout_type"), "row");
    EXPECT_STREQ(content.GetValue("mouse_sensitive"), "true");

    Containers::CNamedAttributes unnamed;
    // An empty id stays empty and doesn't become ".content". An element without an id gives
    // content without one, and the second call also removes the empty id left by the first.
    MakeWindowContentAttributes(unnamed, BuilderAttributes({{"id", ""}}));
    EXPECT_STREQ(unnamed.GetValue("id"), "");
    MakeWindowContentAttributes(unnamed, BuilderAttributes({}));
    EXPECT_EQ(unnamed.GetValue("id"), nullptr);
}

} // namespace Mirren::AppEngine
