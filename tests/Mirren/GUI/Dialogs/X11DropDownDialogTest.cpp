// The drop-down dialog on a desktop with a window manager (openbox on an Xvfb of the test's own;
// skipped where either is missing): the manager frames it as a window that belongs to its owner,
// the server shows the pixels that the window system painted for it, and a click on "Ok" through
// the server confirms the entry shown. Compiled alone: Xlib's macros come last.
#include "Mirren/GUI/Dialogs/DropDownDialog.h"

#include "tests/Platform/X11/X11ManagedDesktop.h"

#include <cstdlib>
#include <string>

namespace Mirren::GUI::Dialogs
{
namespace X11DropDownDialogTestLocal
{

using Platform::WindowHandle;

using X11DropDownDialogTest = Platform::X11::Testing::CManagedDesktopTest;

// The dialog's button of the text.
WindowHandle FindButton(WindowHandle dialog, const char* text)
{
    for (WindowHandle child = Platform::GetWindow(dialog, Platform::Gw::Child);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndNext))
        if (Platform::GetClassName(child) == Platform::kButtonClass &&
            Platform::GetWindowText(child) == text)
            return child;
    return Platform::kNoWindow;
}

// "left,top widthxheight".
std::string Describe(const Platform::CRect& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
           std::to_string(rect.GetWidth()) + "x" + std::to_string(rect.GetHeight());
}

TEST_F(X11DropDownDialogTest, TheManagerFramesTheDialogWhichShowsItsPaintingAndTakesAClick)
{
    CDropDownDialog dialog;
    dialog.SetTitle("Choose");
    dialog.SetLabel("Pick a quality");
    for (const char* entry : {"Low", "Medium", "High"})
        dialog.AddItem(entry);
    ASSERT_TRUE(dialog.Create(owner));
    const WindowHandle shown = dialog.GetNativeHandle();
    bool wasJudged = false;
    Platform::X11::Testing::GetModalSteps().push_back(
        [&]
        {
            if (!IsShownAsPainted(shown))
                return false;
            EXPECT_EQ(GetTransientFor(Platform::X11::GetXWindow(shown)),
                      Platform::X11::GetXWindow(owner))
                << "the manager keeps the dialog with its owner";
            EXPECT_FALSE(Platform::IsWindowEnabled(owner));
            wasJudged = true;
            ClickMiddleOf(FindButton(shown, "Ok"));
            return true;
        });
    Platform::X11::Testing::GetModalSteps().push_back(
        [&] { return HasGone(shown, [&] { dialog.Destroy(); }); });
    int selection = 99;
    EXPECT_TRUE(dialog.RunModal(&selection));
    EXPECT_EQ(selection, 0);
    EXPECT_TRUE(wasJudged);
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_TRUE(Platform::IsWindowEnabled(owner));
}

// Its content is laid out and the dialog centred before it is shown: the server first shows it
// where and as large as it stays, not as a speck at the screen's corner that the manager frames
// there and moves a moment later (a click meanwhile would reach the desktop).
TEST_F(X11DropDownDialogTest, TheServerFirstShowsTheDialogLaidOutAndCentred)
{
    CDropDownDialog dialog;
    dialog.SetTitle("Choose");
    dialog.SetLabel("Pick a quality");
    for (const char* entry : {"Low", "Medium", "High"})
        dialog.AddItem(entry);
    WatchRoot();
    ASSERT_TRUE(dialog.Create(owner));
    const WindowHandle shown = dialog.GetNativeHandle();
    Platform::CRect laidOut;
    Platform::GetWindowRect(shown, laidOut);
    Platform::CRect ownerRect;
    Platform::GetWindowRect(owner, ownerRect);
    ASSERT_GT(laidOut.GetWidth(), 100);
    ASSERT_GT(laidOut.GetHeight(), 50);
    EXPECT_LE(std::abs((laidOut.left + laidOut.right) - (ownerRect.left + ownerRect.right)), 1);
    EXPECT_LE(std::abs((laidOut.top + laidOut.bottom) - (ownerRect.top + ownerRect.bottom)), 1);
    Platform::X11::Testing::GetModalSteps().push_back(
        [&]
        {
            if (!IsShownAsPainted(shown))
                return false;
            const Platform::CRect first = FindPlaceFirstShown(Platform::X11::GetXWindow(shown));
            EXPECT_EQ(first, laidOut) << "first shown " << Describe(first) << ", laid out "
                                      << Describe(laidOut);
            dialog.Destroy();
            return true;
        });
    dialog.RunModal(nullptr);
    EXPECT_FALSE(dialog.IsCreated());
}

} // namespace X11DropDownDialogTestLocal
} // namespace Mirren::GUI::Dialogs
