// The window system's message box on a desktop with a window manager (openbox on the suite's
// Xvfb; skipped without it): a message that tells where a file is shows all of its text, however
// long the path, on the screen's work area. With CORVEX_TEST_PICTURES naming a folder, each box is
// pictured there on the screen as message-box-path-N.png (N from 1).
#include "Platform/ControlSupport.h"
#include "Platform/DeviceContext.h"
#include "Platform/Display.h"
#include "Platform/GdiFlags.h"
#include "Platform/MessageBox.h"
#include "Platform/Text.h"
#include "Platform/X11/X11Dialogs.h"
#include "X11ManagedDesktop.h"

#include <string>
#include <vector>

namespace Platform::X11::Testing
{

namespace X11ManagedMessageBoxTestDetail
{

// The box's text: its static's window.
WindowHandle FindText(WindowHandle box)
{
    for (WindowHandle child = GetWindow(box, Gw::Child); child != kNoWindow;
         child = GetWindow(child, Gw::HwndNext))
        if (GetClassName(child) == kStaticClass)
            return child;
    return kNoWindow;
}

// The size the static's text takes as the static lays it out in its width.
CRect MeasureAsLaidOut(WindowHandle text)
{
    CRect area;
    GetClientRect(text, area);
    CRect needed{0, 0, area.GetWidth(), 0};
    const DcHandle dc = GetDC(text);
    const GdiHandle former = SelectObject(dc, GetControlFont(text));
    DrawText(dc, GetWindowText(text).c_str(), -1, needed,
             Dt::CalcRect | Dt::WordBreak | Dt::EditControl);
    SelectObject(dc, former);
    ReleaseDC(text, dc);
    return needed;
}

} // namespace X11ManagedMessageBoxTestDetail

using namespace X11ManagedMessageBoxTestDetail;

using X11ManagedMessageBoxTest = CManagedDesktopTest;

// Where no program opens the user manual, the editor's menu tells where it is: the installed
// manual's path, and a path whose names run longer than a line. Every line of the text, as the
// box lays it out, lies inside the box, and the box on the work area.
TEST_F(X11ManagedMessageBoxTest, AMessageNamingAPathShowsAllOfItsText)
{
    const std::string longName(120, 'n');
    const std::vector<std::string> paths = {
        "/home/musician/.config/Halvern Audio/VX Corvex VST3/manual.pdf",
        "/home/musician/.config/Halvern Audio/VX Corvex VST3/" + longName + "/" + longName +
            "/manual.pdf",
    };
    int picture = 0;
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        const std::string message =
            "No program on this computer opened the user manual. It is the file:\n\n" + path;
        bool wasJudged = false;
        WindowHandle box = kNoWindow;
        GetModalSteps().push_back(
            [&]
            {
                const std::vector<WindowHandle> shown = FindShownWindows(kMessageBoxWindowClass);
                if (shown.empty() || !IsShownAsPainted(shown.front()))
                    return false;
                box = shown.front();
                KeepScreenPicture(box, ("message-box-path-" + std::to_string(++picture)).c_str());
                const WindowHandle text = FindText(box);
                EXPECT_EQ(GetWindowText(text), message);
                CRect area;
                GetClientRect(text, area);
                const CRect needed = MeasureAsLaidOut(text);
                EXPECT_LE(needed.GetWidth(), area.GetWidth()) << "a line runs past the box";
                EXPECT_LE(needed.GetHeight(), area.GetHeight()) << "the last lines are cut";
                CRect textOnScreen;
                CRect boxOnScreen;
                GetWindowRect(text, textOnScreen);
                GetWindowRect(box, boxOnScreen);
                EXPECT_LE(textOnScreen.bottom, boxOnScreen.bottom);
                EXPECT_LE(textOnScreen.right, boxOnScreen.right);
                CMonitorInfo monitor;
                EXPECT_TRUE(
                    GetMonitorInfo(MonitorFromWindow(box, MonitorDefault::ToNearest), monitor));
                EXPECT_GE(boxOnScreen.left, monitor.work.left);
                EXPECT_GE(boxOnScreen.top, monitor.work.top);
                EXPECT_LE(boxOnScreen.right, monitor.work.right);
                EXPECT_LE(boxOnScreen.bottom, monitor.work.bottom);
                wasJudged = true;
                PostMessage(box, Msg::Command, DialogId::Ok, 0);
                return true;
            });
        EXPECT_EQ(MessageBox(owner, message.c_str(), "User Manual", Mb::IconInformation),
                  DialogId::Ok);
        EXPECT_TRUE(wasJudged);
        EXPECT_FALSE(IsWindow(box));
    }
}

} // namespace Platform::X11::Testing
