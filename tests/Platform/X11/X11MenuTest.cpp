// The popup menu of the X11 backend chosen through the server: XTest clicks, the arrow keys into
// a sub-menu, and Escape; the owner hears of a choice as the tracked menu's style asks.
#include "X11TestSupport.h"

#include <X11/keysym.h>

namespace Platform::X11::Testing
{

namespace X11MenuTestDetail
{

constexpr const char* kOwnerClass = "X11MenuOwnerTestWindow";

struct CCommand
{
    WParam position = 0;
    LParam menu = 0;
};

std::vector<CCommand> commands;

LResult OwnerProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::MenuCommand)
        commands.push_back({wParam, lParam});
    if (id == Msg::Timer && wParam == kModalStepTimer)
        RunModalStep();
    return DefWindowProc(window, id, wParam, lParam);
}

void AddItem(MenuHandle menu, const char* text, std::uint32_t id, std::uint32_t type = Mft::String,
             std::uint32_t state = Mfs::Enabled, MenuHandle subMenu = kNoMenu)
{
    CMenuItemInfo info;
    info.mask = Miim::FType | Miim::State | Miim::Id | Miim::String | Miim::SubMenu;
    info.type = type;
    info.state = state;
    info.id = id;
    info.subMenu = subMenu;
    std::string copy = text;
    info.text = copy.data();
    ASSERT_TRUE(
        InsertMenuItem(menu, static_cast<std::uint32_t>(GetMenuItemCount(menu)), true, info));
}

} // namespace X11MenuTestDetail

using namespace X11MenuTestDetail;

class X11MenuTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass(kOwnerClass, &OwnerProcedure);
        commands.clear();
        owner = MakeWindow(Style::Popup | Style::Caption | Style::Visible, {50, 50, 450, 350},
                           kNoWindow, kOwnerClass);
        sub = CreatePopupMenu();
        AddItem(sub, "Deep A", 21);
        AddItem(sub, "Deep B", 22);
        menu = CreatePopupMenu();
        AddItem(menu, "&Open", 10);
        AddItem(menu, "", 0, Mft::Separator);
        AddItem(menu, "More", 0, Mft::String, Mfs::Enabled, sub);
        AddItem(menu, "Gone", 12, Mft::String, Mfs::Grayed);
        AddItem(menu, "Quit", 13);
        CMenuInfo info;
        info.mask = Mim::Style;
        info.style = Mns::NotifyByPos;
        ASSERT_TRUE(SetMenuInfo(menu, info));
        ASSERT_TRUE(RunUntil(
            [this]
            {
                XWindowAttributes attributes{};
                return XGetWindowAttributes(other, GetXWindow(owner), &attributes) &&
                       attributes.map_state == IsViewable;
            }));
        SetTimer(owner, kModalStepTimer, 10);
    }

    void TearDown() override
    {
        if (owner != kNoWindow)
            KillTimer(owner, kModalStepTimer);
        DestroyMenu(menu);
        CX11Test::TearDown();
    }

    void WhenShown(std::size_t depth, std::function<void(WindowHandle)> act)
    {
        CX11Test::WhenShown(kMenuWindowClass, depth, std::move(act));
    }

    WindowHandle owner = kNoWindow;
    MenuHandle menu = kNoMenu;
    MenuHandle sub = kNoMenu;
};

TEST_F(X11MenuTest, AClickOnAnItemPostsTheMenuCommand)
{
    WhenShown(1,
              [this](WindowHandle shown)
              {
                  CRect rect;
                  GetWindowRect(shown, rect);
                  // "Quit": below two items, the separator and the greyed item.
                  const int y = rect.top + kMenuBorder + 3 * kMenuItemHeight +
                                kMenuSeparatorHeight + kMenuItemHeight / 2;
                  XTestFakeMotionEvent(other, DefaultScreen(other), rect.left + 30, y, CurrentTime);
                  XTestFakeButtonEvent(other, 1, True, CurrentTime);
                  XTestFakeButtonEvent(other, 1, False, CurrentTime);
              });
    EXPECT_EQ(TrackPopupMenu(menu, Tpm::LeftButton, 100, 120, 0, owner, nullptr), 1);
    EXPECT_TRUE(GetModalSteps().empty());
    ASSERT_TRUE(RunUntil([] { return !commands.empty(); }));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].position, WParam{4});
    EXPECT_EQ(commands[0].menu, static_cast<LParam>(menu));
    EXPECT_TRUE(FindShownWindows(kMenuWindowClass).empty());
}

TEST_F(X11MenuTest, ArrowKeysSkipSeparatorsAndOpenTheSubMenu)
{
    WhenShown(1,
              [this](WindowHandle)
              {
                  PressKey(XK_Down);
                  PressKey(XK_Down);
                  PressKey(XK_Right);
              });
    WhenShown(2,
              [this](WindowHandle)
              {
                  PressKey(XK_Down);
                  PressKey(XK_Down);
                  PressKey(XK_Return);
              });
    EXPECT_EQ(TrackPopupMenu(menu, Tpm::LeftButton, 100, 120, 0, owner, nullptr), 1);
    ASSERT_TRUE(RunUntil([] { return !commands.empty(); }));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].position, WParam{1});
    EXPECT_EQ(commands[0].menu, static_cast<LParam>(sub));
}

TEST_F(X11MenuTest, EscapeAndAClickOutsideCancel)
{
    WhenShown(1, [this](WindowHandle) { PressKey(XK_Escape); });
    EXPECT_EQ(TrackPopupMenu(menu, Tpm::ReturnCmd, 100, 120, 0, owner, nullptr), 0);
    WhenShown(1,
              [this](WindowHandle)
              {
                  XTestFakeMotionEvent(other, DefaultScreen(other), 700, 600, CurrentTime);
                  XTestFakeButtonEvent(other, 1, True, CurrentTime);
                  XTestFakeButtonEvent(other, 1, False, CurrentTime);
              });
    EXPECT_EQ(TrackPopupMenu(menu, Tpm::ReturnCmd, 100, 120, 0, owner, nullptr), 0);
    RunUntil([] { return true; });
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(FindShownWindows(kMenuWindowClass).empty());
}

// A checked item (the current value of a list of values) carries a tick in its margin; the
// others' margins stay empty.
TEST_F(X11MenuTest, ACheckedItemIsMarkedInItsMargin)
{
    CMenuItemInfo info;
    info.mask = Miim::State;
    info.state = Mfs::Checked;
    ASSERT_TRUE(SetMenuItemInfo(menu, 4, true, info));
    // The pointer away from the menu: no item is hot.
    XTestFakeMotionEvent(other, DefaultScreen(other), 700, 600, CurrentTime);
    XSync(other, False);
    int markedPixels[2] = {-1, -1};
    WhenShown(1,
              [&](WindowHandle shown)
              {
                  const unsigned long xid = GetXWindow(shown);
                  // "Open" (unchecked) and "Quit" (checked): their margins, left of the text.
                  const int tops[2] = {kMenuBorder, kMenuBorder + 3 * kMenuItemHeight +
                                                        kMenuSeparatorHeight};
                  for (int row = 0; row < 2; ++row)
                  {
                      markedPixels[row] = 0;
                      for (int y = tops[row]; y < tops[row] + kMenuItemHeight; ++y)
                          for (int x = kMenuBorder; x < kMenuBorder + 18; ++x)
                              if (ReadServerPixel(xid, x, y) == 0x000000)
                                  ++markedPixels[row];
                  }
                  PressKey(XK_Escape);
              });
    EXPECT_EQ(TrackPopupMenu(menu, Tpm::ReturnCmd, 100, 120, 0, owner, nullptr), 0);
    EXPECT_EQ(markedPixels[0], 0) << "an unchecked item's margin is empty";
    EXPECT_GE(markedPixels[1], 10) << "the checked item's tick";
}

} // namespace Platform::X11::Testing
