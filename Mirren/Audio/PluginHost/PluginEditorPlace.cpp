// The editor's place window: a class of its own that hands the keys the editor leaves to it on
// to the skin widget's window.
#include "Mirren/Audio/PluginHost/PluginEditorPlace.h"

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

// The keys sent to the place window (an editor that does not take them) go to the skin widget's
// window, whose key handling (the skin's and the host's shortcuts) they take.
Platform::LResult PlaceProcedure(Platform::WindowHandle window, Platform::MessageId id,
                                 Platform::WParam wParam, Platform::LParam lParam)
{
    switch (id)
    {
    case Platform::Msg::KeyDown:
    case Platform::Msg::KeyUp:
    case Platform::Msg::Char:
    case Platform::Msg::SysKeyDown:
    case Platform::Msg::SysKeyUp:
        if (const Platform::WindowHandle parent =
                Platform::GetAncestor(window, Platform::Ga::Parent);
            parent != Platform::kNoWindow)
            return Platform::SendMessage(parent, id, wParam, lParam);
        break;
    default:
        break;
    }
    return Platform::DefWindowProc(window, id, wParam, lParam);
}

// Registers the class for this module once; true when it exists.
bool EnsurePlaceClass()
{
    Platform::CWindowClass existing;
    if (Platform::GetClassInfo(kPlaceClassName, Platform::GetThisModule(), existing))
        return true;
    Platform::CWindowClass placeClass;
    placeClass.procedure = &PlaceProcedure;
    placeClass.module = Platform::GetThisModule();
    placeClass.name = kPlaceClassName;
    // Another thread may have registered it in between.
    return Platform::RegisterClass(placeClass) ||
           Platform::GetClassInfo(kPlaceClassName, Platform::GetThisModule(), existing);
}

// A native window has a size of at least 1 x 1.
Platform::CRect AtLeastOnePixel(const Platform::CRect& rect)
{
    return {rect.left, rect.top, rect.left + std::max(rect.GetWidth(), 1),
            rect.top + std::max(rect.GetHeight(), 1)};
}

} // namespace

Platform::WindowHandle CPluginEditorPlace::Show(Platform::WindowHandle newParent,
                                                const Platform::CRect& rect)
{
    if (window != Platform::kNoWindow &&
        (newParent != parent || !Platform::IsWindow(window)))
        Destroy();
    if (window == Platform::kNoWindow)
    {
        if (newParent == Platform::kNoWindow || !Platform::IsWindow(newParent) ||
            !EnsurePlaceClass())
            return Platform::kNoWindow;
        const Platform::CRect area = AtLeastOnePixel(rect);
        window = Platform::CreateWindowEx(
            Platform::ExStyle::NativeChild, kPlaceClassName, "",
            Platform::Style::Child | Platform::Style::ClipChildren, area.left, area.top,
            area.GetWidth(), area.GetHeight(), newParent, 0, Platform::GetThisModule(), nullptr);
        if (window == Platform::kNoWindow)
            return Platform::kNoWindow;
        parent = newParent;
        placed = area;
    }
    Place(rect);
    Platform::ShowWindow(window, Platform::Show::ShowNoActivate);
    return window;
}

void CPluginEditorPlace::Place(const Platform::CRect& rect)
{
    if (window == Platform::kNoWindow || !Platform::IsWindow(window))
        return;
    const Platform::CRect area = AtLeastOnePixel(rect);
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
    window = Platform::kNoWindow;
    parent = Platform::kNoWindow;
    placed = {};
}

} // namespace Mirren::Audio::PluginHost
