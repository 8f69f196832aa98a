// The popup menu of the X11 backend chosen through the server: XTest clicks, the arrow keys into
// a sub-menu, a sub-menu opened by the pointer over its item, and Escape; the owner hears of a
// choice as the tracked menu's style asks.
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

    // Tracks the menu until the injected input ends it, which must have chosen the item at
    // position of from, and leaves no menu window shown.
    void ExpectChosen(WParam position, MenuHandle from)
    {
        EXPECT_EQ(TrackPopupMenu(menu, Tpm::LeftButton, 100, 120, 0, owner, nullptr), 1);
        EXPECT_TRUE(GetModalSteps().empty());
        ASSERT_TRUE(RunUntil([] { return !commands.empty(); }));
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].position, position);
        EXPECT_EQ(commands[0].menu, static_cast<LParam>(from));
        EXPECT_TRUE(FindShownWindows(kMenuWindowClass).empty());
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
    ExpectChosen(WParam{4}, menu);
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

// A sub-menu opens as the pointer comes over its item, without a click, and closes again when the
// pointer goes on to another item of the menu; an item of the sub-menu is then clicked as any.
TEST_F(X11MenuTest, ASubMenuOpensUnderThePointerAndClosesWhenItMovesOn)
{
    WindowHandle first = kNoWindow;
    // The middle of the item of that index (one item, the separator, then the others) of a menu.
    const auto itemY = [](WindowHandle shown, int index)
    {
        CRect rect;
        GetWindowRect(shown, rect);
        const int separators = index >= 2 ? 1 : 0;
        return rect.top + kMenuBorder + (index - separators) * kMenuItemHeight +
               separators * kMenuSeparatorHeight + kMenuItemHeight / 2;
    };
    const auto moveTo = [this](WindowHandle shown, int y)
    {
        CRect rect;
        GetWindowRect(shown, rect);
        XTestFakeMotionEvent(other, DefaultScreen(other), rect.left + 30, y, CurrentTime);
    };
    // Over "More".
    WhenShown(1,
              [&](WindowHandle shown)
              {
                  first = shown;
                  moveTo(shown, itemY(shown, 2));
              });
    // The sub-menu is open: on to "Open", which closes it.
    WhenShown(2, [&](WindowHandle) { moveTo(first, itemY(first, 0)); });
    // Back over "More", which opens it again.
    WhenShown(1, [&](WindowHandle) { moveTo(first, itemY(first, 2)); });
    // A click on its "Deep B".
    WhenShown(2,
              [&](WindowHandle)
              {
                  for (const WindowHandle shown : FindShownWindows(kMenuWindowClass))
                      if (shown != first)
                      {
                          CRect rect;
                          GetWindowRect(shown, rect);
                          moveTo(shown, rect.top + kMenuBorder + kMenuItemHeight +
                                            kMenuItemHeight / 2);
                      }
                  XTestFakeButtonEvent(other, 1, True, CurrentTime);
                  XTestFakeButtonEvent(other, 1, False, CurrentTime);
              });
    ExpectChosen(WParam{1}, sub);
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
// others' margins stay empty. The margins are read once the server shows the menu painted (its
// background at the right end of the first and the last item): a menu mapped is shown black
// until its first paint reaches the server, later on a busy machine.
TEST_F(X11MenuTest, ACheckedItemIsMarkedInItsMargin)
{
    CMenuItemInfo info;
    info.mask = Miim::State;
    info.state = Mfs::Checked;
    ASSERT_TRUE(SetMenuItemInfo(menu, 4, true, info));
    // The pointer away from the menu: no item is hot.
    XTestFakeMotionEvent(other, DefaultScreen(other), 700, 600, CurrentTime);
    XSync(other, False);
    // "Open" (unchecked) and "Quit" (checked): their tops.
    const int tops[2] = {kMenuBorder, kMenuBorder + 3 * kMenuItemHeight + kMenuSeparatorHeight};
    const ColorRef menuColor = GetSysColor(SysColor::Menu);
    const std::uint32_t background = ((menuColor & 0xFFu) << 16) | (menuColor & 0xFF00u) |
                                     ((menuColor >> 16) & 0xFFu);
    unsigned long xid = 0;
    int right = 0;
    WhenShown(1,
              [&](WindowHandle shown)
              {
                  xid = GetXWindow(shown);
                  CRect rect;
                  GetWindowRect(shown, rect);
                  right = rect.GetWidth() - kMenuBorder - 3;
              });
    bool isPainted = false;
    int markedPixels[2] = {-1, -1};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    GetModalSteps().push_back(
        [&]
        {
            isPainted = xid != 0 && ReadServerPixel(xid, right, tops[0] + 3) == background &&
                        ReadServerPixel(xid, right, tops[1] + 3) == background;
            if (!isPainted && std::chrono::steady_clock::now() < end)
                return false;
            // Their margins, left of the text.
            for (int row = 0; row < 2; ++row)
            {
                markedPixels[row] = 0;
                for (int y = tops[row]; y < tops[row] + kMenuItemHeight; ++y)
                    for (int x = kMenuBorder; x < kMenuBorder + 18; ++x)
                        if (ReadServerPixel(xid, x, y) == 0x000000)
                            ++markedPixels[row];
            }
            PressKey(XK_Escape);
            XSync(other, False);
            return true;
        });
    EXPECT_EQ(TrackPopupMenu(menu, Tpm::ReturnCmd, 100, 120, 0, owner, nullptr), 0);
    ASSERT_TRUE(isPainted) << "the server never showed the menu painted";
    EXPECT_EQ(markedPixels[0], 0) << "an unchecked item's margin is empty";
    EXPECT_GE(markedPixels[1], 10) << "the checked item's tick";
}

// A menu is drawn in the desktop's colours for menus, the light ones it starts with and dark ones
// an application sets for its menus: the background, the hot item under the pointer, and the tick
// of a checked item in the text colour, or in the hot text colour on the hot item.
TEST_F(X11MenuTest, AMenuIsDrawnInTheSchemesMenuColors)
{
    struct CScheme
    {
        const char* name;
        // Set before the menu opens; none: the scheme as the desktop starts.
        std::vector<std::pair<int, ColorRef>> colors;
    };
    const std::vector<CScheme> schemes = {
        {"the desktop's first scheme", {}},
        {"a dark scheme set by an application",
         {{SysColor::Menu, MakeRgb(31, 36, 42)},
          {SysColor::MenuText, MakeRgb(214, 220, 227)},
          {SysColor::MenuHighlight, MakeRgb(47, 98, 130)}}},
    };
    const auto toServer = [](ColorRef color)
    { return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu); };
    // "Open" and "Quit" checked; the pointer goes over "Open".
    for (const std::uint32_t position : {0u, 4u})
    {
        CMenuItemInfo info;
        info.mask = Miim::State;
        info.state = Mfs::Checked;
        ASSERT_TRUE(SetMenuItemInfo(menu, position, true, info));
    }
    const int openTop = kMenuBorder;
    const int quitTop = kMenuBorder + 3 * kMenuItemHeight + kMenuSeparatorHeight;
    for (const CScheme& scheme : schemes)
    {
        SCOPED_TRACE(scheme.name);
        std::vector<int> indexes;
        std::vector<ColorRef> colors;
        std::vector<ColorRef> earlier;
        for (const auto& [index, color] : scheme.colors)
        {
            indexes.push_back(index);
            colors.push_back(color);
            earlier.push_back(GetSysColor(index));
        }
        ASSERT_TRUE(SetSysColors(static_cast<int>(indexes.size()), indexes.data(), colors.data()));
        XTestFakeMotionEvent(other, DefaultScreen(other), 700, 600, CurrentTime);
        XSync(other, False);

        const std::uint32_t background = toServer(GetSysColor(SysColor::Menu));
        const std::uint32_t text = toServer(GetSysColor(SysColor::MenuText));
        const std::uint32_t hot = toServer(GetSysColor(SysColor::MenuHighlight));
        const std::uint32_t hotText = toServer(GetSysColor(SysColor::HighlightText));
        unsigned long xid = 0;
        int right = 0;
        WhenShown(1,
                  [&](WindowHandle shown)
                  {
                      xid = GetXWindow(shown);
                      CRect rect;
                      GetWindowRect(shown, rect);
                      right = rect.GetWidth() - kMenuBorder - 3;
                      XTestFakeMotionEvent(other, DefaultScreen(other), rect.left + 40,
                                           rect.top + openTop + kMenuItemHeight / 2, CurrentTime);
                      XSync(other, False);
                  });
        // The pixels once "Open" is drawn hot (or once the wait is over).
        std::uint32_t hotPixel = 0;
        std::uint32_t backgroundPixel = 0;
        int ticks[2] = {0, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        GetModalSteps().push_back(
            [&]
            {
                if (xid == 0 || (ReadServerPixel(xid, right, openTop + 3) != hot &&
                                 std::chrono::steady_clock::now() < end))
                    return false;
                hotPixel = ReadServerPixel(xid, right, openTop + 3);
                backgroundPixel = ReadServerPixel(xid, right, quitTop + 3);
                const int tops[2] = {openTop, quitTop};
                const std::uint32_t tickColors[2] = {hotText, text};
                for (int row = 0; row < 2; ++row)
                    for (int y = tops[row]; y < tops[row] + kMenuItemHeight; ++y)
                        for (int x = kMenuBorder; x < kMenuBorder + 18; ++x)
                            if (ReadServerPixel(xid, x, y) == tickColors[row])
                                ++ticks[row];
                PressKey(XK_Escape);
                XSync(other, False);
                return true;
            });
        EXPECT_EQ(TrackPopupMenu(menu, Tpm::ReturnCmd, 100, 120, 0, owner, nullptr), 0);
        ASSERT_TRUE(SetSysColors(static_cast<int>(indexes.size()), indexes.data(),
                                 earlier.data()));
        EXPECT_EQ(hotPixel, hot) << std::hex << "the hot item";
        EXPECT_EQ(backgroundPixel, background) << std::hex << "the menu's background";
        EXPECT_GE(ticks[0], 10) << "the hot checked item's tick in the hot text colour";
        EXPECT_GE(ticks[1], 10) << "the checked item's tick in the text colour";
    }
}

} // namespace Platform::X11::Testing
