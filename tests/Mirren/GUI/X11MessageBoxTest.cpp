// The framework's message box on a desktop with a window manager (openbox on an Xvfb of the
// test's own; skipped where either is missing): the manager frames it as a window that belongs
// to its owner, the server shows the pixels that the window system painted for it, and a click
// on one of its buttons through the server answers that button. Compiled alone: Xlib's macros
// come last. With CORVEX_TEST_PICTURES naming a folder, the box is pictured there on the screen
// as message-box-under-window-manager.png.
#include "Mirren/GUI/XMessageBox.h"

#include "tests/Platform/X11/X11ManagedDesktop.h"

#include <string>

namespace Mirren::GUI
{
namespace X11MessageBoxTestLocal
{

using Platform::WindowHandle;

using X11MessageBoxTest = Platform::X11::Testing::CManagedDesktopTest;

// A question box with a check box and colours of its own: framed by the manager and marked as
// its owner's, showing on the server what the window system painted for it, and answering the
// button clicked on the server.
TEST_F(X11MessageBoxTest, TheManagerFramesTheBoxWhichShowsItsPaintingAndAnswersAClick)
{
    MessageBoxParams params;
    params.backgroundColor = 0x00F0E0D0;
    params.textColor = 0x00203080;
    bool wasJudged = false;
    WindowHandle box = Platform::kNoWindow;
    Platform::X11::Testing::GetModalSteps().push_back(
        [&]
        {
            box = Platform::GetActiveWindow();
            if (box == owner || box == Platform::kNoWindow || !IsShownAsPainted(box))
                return false;
            EXPECT_EQ(GetTransientFor(Platform::X11::GetXWindow(box)),
                      Platform::X11::GetXWindow(owner))
                << "the manager keeps the box with its owner";
            EXPECT_FALSE(Platform::IsWindowEnabled(owner));
            KeepScreenPicture(box, "message-box-under-window-manager");
            wasJudged = true;
            ClickMiddleOf(Platform::GetDlgItem(box, 6));
            return true;
        });
    // Left open, the box is answered No.
    Platform::X11::Testing::GetModalSteps().push_back(
        [&]
        {
            return HasGone(box,
                           [&] { Platform::PostMessage(box, Platform::Msg::Command, 7, 0); });
        });
    EXPECT_EQ(ShowMessageBox(owner, "Save the changes to the preset before closing?", "Presets",
                             0x20 | 4 | XMessageBoxFlags::kDontAskAgain |
                                 XMessageBoxFlags::kNoBeep,
                             &params),
              6);
    EXPECT_TRUE(wasJudged);
    EXPECT_TRUE(Platform::IsWindowEnabled(owner));
    EXPECT_FALSE(Platform::IsWindow(box));
}

} // namespace X11MessageBoxTestLocal
} // namespace Mirren::GUI
