// The drop-down dialog on a desktop with a window manager (openbox on an Xvfb of the test's own;
// skipped where either is missing): the manager frames it as a window that belongs to its owner,
// the server shows the pixels that the window system painted for it, and a click on "Ok" through
// the server confirms the entry shown. Compiled alone: Xlib's macros come last.
#include "Mirren/GUI/Dialogs/DropDownDialog.h"

#include "tests/Platform/X11/X11ManagedDesktop.h"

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

} // namespace X11DropDownDialogTestLocal
} // namespace Mirren::GUI::Dialogs
