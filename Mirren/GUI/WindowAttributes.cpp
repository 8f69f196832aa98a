// Window attributes over the window system's calls.
#include "Mirren/GUI/WindowAttributes.h"

#include "Platform/Brush.h"
#include "Platform/Focus.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiTypes.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace
{

// Reads and changes attributes of native windows through the window system, using the handle
// passed to each call. The style tests and setters meet in GetLongBits and SetLongBits, which read
// or rewrite one 32-bit style word. The child-style test then decides how the parent functions
// treat a window, since the window system reports an owner in place of a parent for a top-level
// popup. SetOpacity joins the alpha conversion to the layered bit of the extended style.
constexpr int kOpaqueAlpha = 255;
// The highest alpha at which SetOpacity keeps a window layered.
constexpr int kMaxTranslucentAlpha = 254;

std::uint32_t GetLongBits(Platform::WindowHandle window, int index)
{
    return static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, index));
}

void SetLongBits(Platform::WindowHandle window, int index, std::uint32_t mask, bool isSet)
{
    // The word is read, changed and written back so that bits outside the mask keep their values.
    // With bits 0x5 and mask 0x4, setting leaves 0x5 and clearing gives 0x1.
    const std::uint32_t bits = GetLongBits(window, index);
    const std::uint32_t changed = isSet ? bits | mask : bits & ~mask;
    Platform::SetWindowLongPtr(window, index, static_cast<Platform::LongPtr>(changed));
}

} // namespace

bool HasStyleBits(Platform::WindowHandle window, std::uint32_t mask)
{
    return (GetLongBits(window, Platform::Gwlp::Style) & mask) != 0;
}

bool IsChildWindow(Platform::WindowHandle window)
{
    return HasStyleBits(window, Platform::Style::Child);
}

bool IsTabStop(Platform::WindowHandle window)
{
    return HasStyleBits(window, Platform::Style::TabStop);
}

void SetStyleBits(Platform::WindowHandle window, std::uint32_t mask, bool isSet)
{
    SetLongBits(window, Platform::Gwlp::Style, mask, isSet);
}

void SetExStyleBits(Platform::WindowHandle window, std::uint32_t mask, bool isSet)
{
    SetLongBits(window, Platform::Gwlp::ExStyle, mask, isSet);
}

bool IsTranslucent(Platform::WindowHandle window)
{
    return (GetLongBits(window, Platform::Gwlp::ExStyle) & Platform::ExStyle::Layered) != 0;
}

bool IsNativeWindowVisible(Platform::WindowHandle window)
{
    return Platform::IsWindowVisible(window);
}

int OpacityToAlpha(double opacity)
{
    // The cast drops the fraction: 0.5 gives 127.5 and so 127, 0.999 gives 254, and 1 gives 255.
    // Values outside 0 to 1 are not limited here.
    return static_cast<int>(opacity * kOpaqueAlpha);
}

void SetOpacity(Platform::WindowHandle window, double opacity)
{
    const int alpha = OpacityToAlpha(opacity);
    if (alpha > kMaxTranslucentAlpha)
    {
        SetExStyleBits(window, Platform::ExStyle::Layered, false);
        return;
    }
    // The layered style has to be present first, because the window system refuses layered
    // attributes for a window without it.
    SetExStyleBits(window, Platform::ExStyle::Layered, true);
    // A negative alpha is raised to 0 before the narrowing: opacity -0.5 gives -127, which would
    // wrap to 129 in a byte.
    const auto layeredAlpha = static_cast<std::uint8_t>(alpha < 0 ? 0 : alpha);
    Platform::SetLayeredWindowAttributes(window, 0, layeredAlpha, Platform::Lwa::Alpha);
}

void ShowNativeWindow(Platform::WindowHandle window, bool isShown)
{
    Platform::ShowWindow(window, isShown ? Platform::Show::Show : Platform::Show::Hide);
}

void EnableNativeWindow(Platform::WindowHandle window, bool isEnabled)
{
    Platform::EnableWindow(window, isEnabled);
}

void SetWindowTextUtf8(Platform::WindowHandle window, const char* text)
{
    if (window != Platform::kNoWindow)
        Platform::SetWindowText(window, text);
}

Core::CCharString GetWindowTextUtf8(Platform::WindowHandle window)
{
    return Core::CCharString(Platform::GetWindowText(window).c_str());
}

bool HasFocus(Platform::WindowHandle window)
{
    // GetFocus returns null when no window of this thread has the focus, so without the first test
    // a null handle would count as focused.
    return window != Platform::kNoWindow && Platform::GetFocus() == window;
}

void SetNativeFocus(Platform::WindowHandle window)
{
    Platform::SetFocus(window);
}

Platform::WindowHandle GetTopLevelAncestor(Platform::WindowHandle window)
{
    // The child test comes before each step up, since GetParent of a top-level popup returns its
    // owner and the walk would leave the window's own tree.
    while (window != Platform::kNoWindow && IsChildWindow(window))
        window = Platform::GetParent(window);
    return window;
}

Platform::WindowHandle GetParentOfChild(Platform::WindowHandle window)
{
    return IsChildWindow(window) ? Platform::GetParent(window) : Platform::kNoWindow;
}

void ReparentChild(Platform::WindowHandle window, Platform::WindowHandle parent)
{
    if (window != Platform::kNoWindow && IsChildWindow(window))
        Platform::SetParent(window, parent);
}

Platform::WindowHandle GetActivePopup()
{
    const Platform::WindowHandle active = Platform::GetActiveWindow();
    if (active == Platform::kNoWindow)
        return Platform::kNoWindow;
    // This is the active window itself when none of its popups was active more recently.
    return Platform::GetLastActivePopup(active);
}

Platform::WindowHandle GetMouseCapture()
{
    return Platform::GetCapture();
}

Core::CColor GetSystemColor(int kind)
{
    constexpr int kTextKind = 0;
    constexpr int kLastBackgroundKind = 3;
    if (kind < kTextKind || kind > kLastBackgroundKind)
        return {};
    const Platform::ColorRef colour = Platform::GetSysColor(
        kind == kTextKind ? Platform::SysColor::WindowText : Platform::SysColor::Window);
    // The packed colour holds red in its lowest byte, then green, then blue: 0x00FF8000 gives red
    // 0, green 128 and blue 255.
    return {static_cast<std::uint8_t>(Platform::GetRedValue(colour)),
        static_cast<std::uint8_t>(Platform::GetGreenValue(colour)),
        static_cast<std::uint8_t>(Platform::GetBlueValue(colour))};
}

} // namespace Mirren::GUI
