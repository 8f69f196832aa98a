// The window values of a skin on headless top-level windows: modality against the owner window,
// centring and stored positions, the position reset on closing, keeping a window on the virtual
// screen, the end of the native window, the title read from it, and a disconnected controller.
#include "Mirren/AppEngine/WindowExposure.h"

#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/AppEngine/WindowController.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace WindowExposureTestDetail
{

// Value of a position parameter that has no position: its default when no attribute gives one, and
// what a reset on closing writes. It is 2 to the power of 53, which a double holds exactly, so the
// tests can compare it with plain equality.
constexpr double kUnset = 9007199254740992.0;

// A plain popup top-level window.
class CSkinTestWindow final : public GUI::CWindow
{
public:
    // Makes only the native window. Size, position and visibility are set separately, which lets a
    // test size the window before it exists.
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(
            owner, {"::_Mirren_AppEngine_SkinTestWindowClass_", 0, Platform::Style::Popup, 0});
    }
};

// The first entry of a window's open list: makes the native window, owned by owner.
class CCreateWindowCommand final : public IWidgetOpenCommand
{
public:
    CCreateWindowCommand(GUI::ICreatableWindow& window, Platform::WindowHandle owner)
        : window(window), owner(owner)
    {
    }
    // Counts attempts, whether or not the window could be made, and passes the result of Create on
    // to the open list.
    bool Open() override
    {
        ++opens;
        return window.Create(owner);
    }
    // Only counts the call and leaves the native window alone; the tests destroy the window
    // themselves.
    void Close() override { ++closes; }
    void Enable(bool isEnabled) override { enabled = isEnabled; }

    GUI::ICreatableWindow& window;
    // Read when the command opens and not before, so a test may still set it after the fixture is
    // built, as the modality test does.
    Platform::WindowHandle owner;
    int opens = 0;
    int closes = 0;
    bool enabled = false;
};

} // namespace WindowExposureTestDetail

using namespace WindowExposureTestDetail;

// Fixture with an owner window that exists and is shown from the start, and a tested window that
// has only a size. A test names the values it uses with Refer, builds them with Build and then
// opens the skin with OpenSkin.
class WindowExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        // The monitors are replaced by a single one of 1920 by 1080, because the expected centres
        // and screen corrections are computed from that size.
        Platform::Headless::RemoveMonitors();
        Platform::Headless::AddMonitor({0, 0, 1920, 1080}, 96);
        ASSERT_TRUE(owner.Create(Platform::kNoWindow));
        owner.SetVisible(true);
        // At 300 by 200 the centred position is (810, 440).
        window.SetSize({300, 200});
    }
    void TearDown() override
    {
        // The recorders are built on parameters of the model, so they go before it. The windows go
        // after the model, whose values act on them, and the desktop is reset last.
        recorders.clear();
        factory.reset();
        model.reset();
        window.Destroy();
        owner.Destroy();
        Platform::Headless::Reset();
    }

    // Builds the window with the attributes (id "win"), its creation first in its open list.
    bool Build(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        attributes = Attributes(values);
        attributes.SetValue("id", "win");
        // The call sets controller, so the creation command can be added only afterwards. The
        // result is kept and returned later because controller is used even when exposing a value
        // failed.
        const bool result =
            ExposeWindowValues(*factory, window, attributes, &skinOpenList, controller);
        controller->GetOpenList().Add(&create, false);
        return result;
    }
    // The skin opens: its open list runs.
    void OpenSkin()
    {
        // The list is enabled before it is opened. The pump then carries out posted work, so a
        // test can check the window right after this helper.
        skinOpenList.SetEnabled(true);
        (void)skinOpenList.OpenAll();
        Platform::Headless::Pump();
    }
    // Writes the value and lets the window carry out what it posted.
    void Write(const char* id, double value)
    {
        Param* const param = FindParam(id);
        // A fatal assertion in a helper leaves only the helper: the test goes on after a missing
        // parameter.
        ASSERT_NE(param, nullptr) << id;
        param->SetValue(value);
        Platform::Headless::Pump();
    }
    Testing::CExposureValueRecorder& Record(const char* id)
    {
        Param* const param = FindParam(id);
        EXPECT_NE(param, nullptr) << id;
        // Each recorder lives in its own allocation, so references returned earlier stay valid
        // when the vector grows. A recorder sees only changes made after this call.
        recorders.push_back(std::make_unique<Testing::CExposureValueRecorder>(*param));
        return *recorders.back();
    }
    [[nodiscard]] Core::C2DPoint Position() const { return window.GetPosition(); }

    CSkinTestWindow owner;
    CSkinTestWindow window;
    // Has no owner by default. The command keeps a reference to window and must therefore be
    // declared after it.
    CCreateWindowCommand create{window, Platform::kNoWindow};
    CWidgetOpenList skinOpenList;
    CWindowController* controller = nullptr;
    Containers::CNamedAttributes attributes;
    std::vector<std::unique_ptr<Testing::CExposureValueRecorder>> recorders;
};

// A modal window not made yet keeps its visible flag and opens with the skin, disabling its
// owner while shown; a window made already is hidden, to be shown again as a modal one.
TEST_F(WindowExposureTest, AModalWindowOpensWithTheSkinAndDisablesItsOwnerWhileShown)
{
    create.owner = owner.GetNativeHandle();
    Refer({"win.visible", "win.modal"});
    ASSERT_TRUE(Build({{"modal", "true"}, {"visible", "true"}}));
    // IsVisible answers the wanted state, which is set before there is a native window; IsShown
    // tells whether the window is really on the screen.
    EXPECT_TRUE(window.IsVisible());
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(FindParam("win.modal")->GetValue(), 1.0);
    OpenSkin();
    EXPECT_EQ(create.opens, 1);
    EXPECT_TRUE(window.IsShown());
    EXPECT_FALSE(Platform::IsWindowEnabled(owner.GetNativeHandle()));
    Write("win.visible", 0.0);
    EXPECT_FALSE(window.IsShown());
    EXPECT_TRUE(Platform::IsWindowEnabled(owner.GetNativeHandle()));
    Write("win.visible", 1.0);
    EXPECT_TRUE(window.IsShown());
    EXPECT_FALSE(Platform::IsWindowEnabled(owner.GetNativeHandle()));
}

// Here the window exists and is shown before Build, which hides it and leaves the owner enabled
// despite the visible attribute. OpenSkin is not called, so the creation command never runs;
// writing the visible value shows the existing window again, now as a modal one.
TEST_F(WindowExposureTest, AModalWindowMadeAlreadyIsHiddenUntilShownAgain)
{
    ASSERT_TRUE(window.Create(owner.GetNativeHandle()));
    window.SetVisible(true);
    Platform::Headless::Pump();
    ASSERT_TRUE(window.IsShown());
    Refer({"win.visible"});
    ASSERT_TRUE(Build({{"modal", "true"}, {"visible", "true"}}));
    EXPECT_FALSE(window.IsVisible());
    EXPECT_TRUE(Platform::IsWindowEnabled(owner.GetNativeHandle()));
    Write("win.visible", 1.0);
    EXPECT_TRUE(window.IsShown());
    EXPECT_FALSE(Platform::IsWindowEnabled(owner.GetNativeHandle()));
}

TEST_F(WindowExposureTest, AWindowWithoutPositionIsCentredAndThenFollowed)
{
    Refer({"win.h_position", "win.v_position"});
    ASSERT_TRUE(Build({{"visible", "true"}}));
    Param* const h = FindParam("win.h_position");
    Param* const v = FindParam("win.v_position");
    EXPECT_EQ(h->GetValue(), kUnset);
    EXPECT_EQ(v->GetValue(), kUnset);
    EXPECT_STREQ(h->GetInfo().GetName(), "H Position");
    EXPECT_EQ(h->GetInfo().GetDefault(), kUnset);
    OpenSkin();
    ASSERT_TRUE(window.IsShown());
    EXPECT_EQ(Position().x, (1920 - 300) / 2);
    EXPECT_EQ(Position().y, (1080 - 200) / 2);
    // Moves the window directly, not through the parameters, to show that they follow it and give
    // up the unset value.
    window.SetPosition({70, 80});
    EXPECT_EQ(h->GetValue(), 70.0);
    EXPECT_EQ(v->GetValue(), 80.0);
}

TEST_F(WindowExposureTest, AFollowedMoveTellsOnlyTheCoordinateThatChanged)
{
    Refer({"win.h_position", "win.v_position"});
    ASSERT_TRUE(Build({{"visible", "true"}}));
    OpenSkin();
    ASSERT_TRUE(window.IsShown());
    const Core::C2DPoint placed = Position();
    // Recording starts after the window was centred, so the placement itself is not among the
    // values.
    auto& h = Record("win.h_position");
    auto& v = Record("win.v_position");
    window.SetPosition({placed.x, placed.y + 15});
    EXPECT_TRUE(h.values.empty());
    EXPECT_EQ(v.values, std::vector<double>{placed.y + 15.0});
    // From the centre this moves x from 810 to 805 while y stays at 455, so the vertical recorder
    // keeps its single value.
    window.SetPosition({placed.x - 5, placed.y + 15});
    EXPECT_EQ(h.values, std::vector<double>{placed.x - 5.0});
    EXPECT_EQ(v.values.size(), 1u);
}

TEST_F(WindowExposureTest, ResetPositionOnCloseUnsetsBothAndRecentres)
{
    Refer({"win.h_position", "win.v_position", "win.visible"});
    ASSERT_TRUE(Build({{"visible", "true"},
                       {"reset_position_on_close", "true"},
                       {"h_position", "10"},
                       {"v_position", "20"}}));
    OpenSkin();
    EXPECT_EQ(Position(), Core::C2DPoint(10, 20));
    auto& hs = Record("win.h_position");
    auto& vs = Record("win.v_position");
    // Hiding writes the unset value to each coordinate once. Showing the window again then finds
    // no position and centres it at (810, 440) instead of returning to (10, 20).
    Write("win.visible", 0.0);
    EXPECT_EQ(hs.values, std::vector<double>{kUnset});
    EXPECT_EQ(vs.values, std::vector<double>{kUnset});
    Write("win.visible", 1.0);
    EXPECT_EQ(Position(), Core::C2DPoint((1920 - 300) / 2, (1080 - 200) / 2));
}

TEST_F(WindowExposureTest, AWrittenPositionIsStoredUntilShownAndRoundedHalfAway)
{
    Refer({"win.h_position", "win.v_position", "win.visible"});
    ASSERT_TRUE(Build({{"v_position", "30"}, {"visible", "0"}}));
    OpenSkin();
    auto& hs = Record("win.h_position");
    // The window is hidden and not even created yet, so the write is only stored. Showing it
    // creates it and places it at (100, 30), joining the written x with the y from the attribute.
    Write("win.h_position", 100.0);
    EXPECT_EQ(hs.values, std::vector<double>{100.0}) << "a hidden window is not moved";
    EXPECT_FALSE(window.IsCreated());
    Write("win.visible", 1.0);
    EXPECT_EQ(Position(), Core::C2DPoint(100, 30));

    struct CCase
    {
        double written;
        int placed;
    };
    // Halves round away from zero: 100.5 gives 101 and -100.5 gives -101. The negative case ends
    // at 0 when the window is shown, because showing also keeps it on the screen; a later write
    // puts it at -101.
    for (const CCase& c : {CCase{100.5, 101}, CCase{-100.5, -101}})
    {
        Write("win.visible", 0.0);
        Write("win.h_position", c.written);
        controller->SetVisible(true);
        Platform::Headless::Pump();
        window.SetPosition({window.GetPosition().x, 30});
        EXPECT_EQ(Position().x, c.written < 0 ? 0 : c.placed) << "kept on the screen when shown";
        // Moves the window away first, to 1100.5 in the first case, so that the second write has
        // to place it itself. Otherwise the window could already stand at the expected x.
        Write("win.h_position", c.written + 1000.0);
        Write("win.h_position", c.written);
        EXPECT_EQ(Position().x, c.placed) << "a write to a shown window places it as written";
    }
}

TEST_F(WindowExposureTest, AShownWindowIsKeptOnTheVirtualScreen)
{
    struct CCase
    {
        int width;
        int expectedX;
    };
    Refer({"win.h_position", "win.visible"});
    ASSERT_TRUE(Build({{"h_position", "1500"}, {"v_position", "0"}}));
    OpenSkin();
    // At x 1500 a window 800 wide would end at 2300, so it is moved left to 1920 - 800 = 1120. One
    // 2000 wide cannot fit, and its left edge is kept at 0.
    for (const CCase& c : {CCase{800, 1120}, CCase{2000, 0}})
    {
        Write("win.visible", 0.0);
        window.SetSize({c.width, 200});
        // Written again in each round, because showing the window stores the corrected x in the
        // parameter and the 1500 of the round before is lost.
        Write("win.h_position", 1500.0);
        Write("win.visible", 1.0);
        EXPECT_EQ(Position().x, c.expectedX) << c.width;
        EXPECT_EQ(FindParam("win.h_position")->GetValue(), c.expectedX);
    }
    window.SetSize({800, 200});
    Write("win.h_position", 1500.0);
    EXPECT_EQ(Position().x, 1500) << "a write while shown is not corrected";
}

TEST_F(WindowExposureTest, TheNativeWindowsEndClosesTheOpenListAndTheTitleIsItsText)
{
    Refer({"win.title", "win.visible"});
    ASSERT_TRUE(Build({{"visible", "true"}, {"title", "Prefs"}}));
    ISkinModel::String* const title =
        model->GetObjects().GetTypedObject<ISkinModel::String>("win.title", false);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetInfo().GetDefault(), "Prefs");
    OpenSkin();
    ASSERT_TRUE(window.IsCreated());
    EXPECT_TRUE(create.enabled);
    // The native text is changed behind the parameter's back. The title answers it without being
    // written, while its default stays the attribute's text.
    ASSERT_TRUE(Platform::SetWindowText(window.GetNativeHandle(), "Renamed"));
    EXPECT_STREQ(title->GetValue(), "Renamed");

    // Destroying the window directly must still reach the open list: the creation command is
    // closed and disabled once, and entry 0 is no longer open. That makes it pending for the next
    // opening.
    window.Destroy();
    Platform::Headless::Pump();
    EXPECT_EQ(create.closes, 1);
    EXPECT_FALSE(create.enabled);
    EXPECT_FALSE(controller->GetOpenList().IsOpen(0));
    // Not ready again until the skin opens: showing only sets the flag.
    controller->SetVisible(false);
    controller->SetVisible(true);
    Platform::Headless::Pump();
    EXPECT_FALSE(window.IsCreated());
    (void)controller->Open();
    // Opening the controller runs the creation command again, and the visible flag set just before
    // makes the new window appear.
    Platform::Headless::Pump();
    EXPECT_TRUE(window.IsShown());
}

TEST_F(WindowExposureTest, ADisconnectedControllerOnlyStores)
{
    Refer({"win.h_position", "win.visible", "win.modal"});
    ASSERT_TRUE(Build({{"visible", "true"}}));
    OpenSkin();
    const Core::C2DPoint placed = Position();
    // From here the parameters and the window part ways. The visible value drops to 0 though the
    // window stays shown, and later writes are stored without moving, hiding or otherwise changing
    // it.
    controller->Disconnect();
    auto& hs = Record("win.h_position");
    Write("win.h_position", 5.0);
    EXPECT_EQ(hs.values, std::vector<double>{5.0});
    EXPECT_EQ(Position(), placed);
    EXPECT_EQ(FindParam("win.visible")->GetValue(), 0.0);
    Write("win.visible", 0.0);
    EXPECT_TRUE(window.IsShown());
    Write("win.modal", 1.0);
    EXPECT_EQ(FindParam("win.modal")->GetValue(), 1.0);
}

TEST_F(WindowExposureTest, AttributesRenameAndNarrowTheValues)
{
    Refer({"win.focus", "win.opacity", "win.h_position", "win.modal"});
    // The percentage is read as a fraction, so "50%" gives 0.5 both as the window's opacity and as
    // the default. The opacity.max of 0.2 has no effect, or it would lie below that default.
    ASSERT_TRUE(Build({{"opacity", "50%"},
                       {"focus.name", "Keys"},
                       {"opacity.max", "0.2"},
                       {"h_position.max", "500"},
                       {"h_position", "40"}}));
    EXPECT_EQ(window.GetOpacity(), 0.5f);
    EXPECT_STREQ(FindParam("win.focus")->GetInfo().GetName(), "Keys");
    const auto& opacity = FindParam("win.opacity")->GetInfo();
    EXPECT_EQ(opacity.GetMax(), 1.0) << "the common set cannot change the range";
    EXPECT_EQ(opacity.GetDefault(), 0.5);
    const auto& h = FindParam("win.h_position")->GetInfo();
    EXPECT_EQ(h.GetMax(), 500.0) << "the full set can";
    EXPECT_EQ(h.GetDefault(), 40.0);
    EXPECT_EQ(h.GetType(), DataModel::Objects::kParamTypeInteger);
    // The integer type of the position gives text without decimals, whereas the modal value is
    // written with two.
    EXPECT_EQ(TextOf(h, 40.0), "40");
    EXPECT_EQ(TextOf(FindParam("win.modal")->GetInfo(), 1.0), "1.00");
}

TEST_F(WindowExposureTest, AFailedValueStopsTheLaterOnesButNotVPosition)
{
    Refer({"win.focus", "win.opacity", "win.h_position", "win.v_position"});
    // Taking the id beforehand makes exposing the opacity fail. The focus value, made earlier,
    // remains, while the horizontal position, which comes later, is not made.
    ASSERT_TRUE(
        model->AddParam("win.opacity", new DataModel::Objects::CCaptureParam(), nullptr, true));
    EXPECT_FALSE(Build({}));
    EXPECT_NE(FindParam("win.focus"), nullptr);
    EXPECT_EQ(FindParam("win.h_position"), nullptr);

    Refer({"w2.h_position", "w2.v_position"});
    // Now the horizontal position is the one that fails. The call answers false, yet the vertical
    // position is still made.
    ASSERT_TRUE(
        model->AddParam("w2.h_position", new DataModel::Objects::CCaptureParam(), nullptr, true));
    CSkinTestWindow other;
    CWindowController* otherController = nullptr;
    attributes = Attributes({{"id", "w2"}});
    EXPECT_FALSE(ExposeWindowValues(*factory, other, attributes, nullptr, otherController));
    EXPECT_NE(FindParam("w2.v_position"), nullptr);
    // The values made for other refer to a local window that is gone before TearDown runs, so the
    // factory and the model are released here, while it still exists.
    factory.reset();
    model.reset();
}

} // namespace Mirren::AppEngine
