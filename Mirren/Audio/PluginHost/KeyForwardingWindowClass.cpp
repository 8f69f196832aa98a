// The window class of the windows that stand between a skin and a plug-in's editor.
#include "Mirren/Audio/PluginHost/KeyForwardingWindowClass.h"

#include "Platform/DefaultProcedure.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

namespace Mirren::Audio::PluginHost
{

namespace
{

// Sends key messages to the direct parent and returns the parent's answer as this window's own, so
// the default procedure does not handle the same key a second time. If the parent is of this class
// too, the key climbs on from there.
Platform::LResult KeyForwardingProcedure(Platform::WindowHandle window, Platform::MessageId id,
                                         Platform::WParam wParam, Platform::LParam lParam)
{
    switch (id)
    {
    case Platform::Msg::KeyDown:
    case Platform::Msg::KeyUp:
    case Platform::Msg::Char:
    case Platform::Msg::SysKeyDown:
    case Platform::Msg::SysKeyUp:
        // Without a parent the key falls through to the default procedure like other messages.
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

} // namespace

bool EnsureKeyForwardingWindowClass(const char* className)
{
    Platform::CWindowClass existing;
    // A second call ends here, since registering the same name again would fail. Name and module
    // are what is compared, so className must not be shared with a class that has another
    // procedure.
    if (Platform::GetClassInfo(className, Platform::GetThisModule(), existing))
        return true;
    Platform::CWindowClass windowClass;
    windowClass.procedure = &KeyForwardingProcedure;
    windowClass.module = Platform::GetThisModule();
    windowClass.name = className;
    // Another thread may have registered it in between.
    return Platform::RegisterClass(windowClass) ||
           Platform::GetClassInfo(className, Platform::GetThisModule(), existing);
}

} // namespace Mirren::Audio::PluginHost
