// The editor's place window: a class of its own that hands the keys the editor leaves to it on
// to the skin widget's window.
#include "Mirren/Audio/PluginHost/PluginEditorPlace.h"

#include "Mirren/Audio/PluginHost/KeyForwardingWindowClass.h"

#include "Platform/DefaultProcedure.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <algorithm>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr const char* kPlaceClassName = "MirrenPluginEditorPlace";

// A native window has a size of at least 1 x 1.
Platform::CRect AtLeastOnePixel(const Platform::CRect& rect)
{
    // Only right and bottom are moved, so the corner stays put: an empty rectangle at (10, 20)
    // becomes (10, 20, 11, 21). A negative width or height counts as 1 too.
    return {rect.left, rect.top, rect.left + std::max(rect.GetWidth(), 1),
            rect.top + std::max(rect.GetHeight(), 1)};
}

} // namespace

Platform::WindowHandle CPluginEditorPlace::Show(Platform::WindowHandle newParent,
                                                const Platform::CRect& rect)
{
    // A parent takes its children along when it is destroyed, so the stored handle may name a
    // window that is gone. Destroy then just clears the fields, and the code below makes a new
    // window.
    if (window != Platform::kNoWindow &&
        (newParent != parent || !Platform::IsWindow(window)))
        Destroy();
    if (window == Platform::kNoWindow)
    {
        if (newParent == Platform::kNoWindow || !Platform::IsWindow(newParent) ||
            !EnsureKeyForwardingWindowClass(kPlaceClassName))
            return Platform::kNoWindow;
        const Platform::CRect area = AtLeastOnePixel(rect);
        window = Platform::CreateWindowEx(
            Platform::ExStyle::NativeChild, kPlaceClassName, "",
            Platform::Style::Child | Platform::Style::ClipChildren, area.left, area.top,
            area.GetWidth(), area.GetHeight(), newParent, 0, Platform::GetThisModule(), nullptr);
        if (window == Platform::kNoWindow)
            return Platform::kNoWindow;
        parent = newParent;
        // Recorded so that the Place call below finds the same area and does not move the new
        // window a second time.
        placed = area;
    }
    Place(rect);
    // The window is created without a visible style, and Hide may have hidden an existing one, so
    // both cases need this. Showing it does not activate it.
    Platform::ShowWindow(window, Platform::Show::ShowNoActivate);
    return window;
}

void CPluginEditorPlace::Place(const Platform::CRect& rect)
{
    if (window == Platform::kNoWindow || !Platform::IsWindow(window))
        return;
    const Platform::CRect area = AtLeastOnePixel(rect);
    // The widened areas are compared, so a change from 0 x 0 to 1 x 1 at the same corner moves
    // nothing.
    if (area == placed)
        return;
    placed = area;
    Platform::MoveWindow(window, area.left, area.top, area.GetWidth(), area.GetHeight());
}

void CPluginEditorPlace::Hide()
{
    if (window != Platform::kNoWindow && Platform::IsWindow(window))
        Platform::ShowWindow(window, Platform::Show::Hide);
}

void CPluginEditorPlace::Destroy()
{
    if (window != Platform::kNoWindow && Platform::IsWindow(window))
        Platform::DestroyWindow(window);
    // Cleared even when the window was gone already, so a second call, such as the destructor's,
    // does nothing.
    window = Platform::kNoWindow;
    parent = Platform::kNoWindow;
    placed = {};
}

} // namespace Mirren::Audio::PluginHost
