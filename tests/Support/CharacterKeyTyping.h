// Typing a character key into the focused window as a run loop sees it, and finding a point of a
// light widget harness's window on the screen, for tests of widgets that take character keys and
// open windows of their own.
#pragma once

#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/WindowTree.h"
#include "tests/Support/LightWidgetHarness.h"

namespace Corvex::Testing
{

// The key down, the character it translates to, the key up.
inline void TypeCharacterKey(unsigned virtualKey, char character)
{
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(virtualKey);
    Platform::Headless::Key(virtualKey, scanCode, true);
    CLightWidgetHarness::Pump();
    Platform::PostMessage(Platform::GetFocus(), Platform::Msg::Char,
        static_cast<Platform::WParam>(character), 1);
    CLightWidgetHarness::Pump();
    Platform::Headless::Key(virtualKey, scanCode, false);
    CLightWidgetHarness::Pump();
}

// A point of the harness window's client area on the screen.
[[nodiscard]] inline Platform::CPoint ClientPointOnScreen(CLightWidgetHarness& harness,
    Mirren::Core::C2DPoint point)
{
    Platform::CPoint screen{point.x, point.y};
    (void)Platform::ClientToScreen(harness.GetAdapter().GetNativeHandle(), screen);
    return screen;
}

} // namespace Corvex::Testing
