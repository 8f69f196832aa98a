// The invoker windows' procedure and creation: the invoker given at creation is kept in the
// window's user data and receives every invoker message.
#include "Mirren/GUI/InvokerWindows.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/Win32ThreadInvokerBase.h"
#include "Mirren/GUI/WindowClassManager.h"
#include "Mirren/System/ModuleFileInfo.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

namespace Mirren::GUI
{

namespace InvokerWindowsDetail
{

// Ties a window to an invoker through the window's user data. CreateInvokerWindow passes the
// invoker as the creation parameter, the create message stores it, and each later kInvokeMessage
// hands it the wParam and the cookie. ReleaseInvokerWindow empties the slot before it destroys the
// window. Other messages, the create message included, go on to the default procedure.
Platform::LResult InvokerWindowProcedure(Platform::WindowHandle window, Platform::MessageId id,
    Platform::WParam wParam, Platform::LParam lParam)
{
    if (id == Platform::Msg::Create && lParam != 0)
    {
        const auto* const creation = reinterpret_cast<const Platform::CCreateRecord*>(lParam);
        Platform::SetWindowLongPtr(window, Platform::Gwlp::UserData,
            reinterpret_cast<Platform::LongPtr>(creation->lpCreateParams));
    }
    if (id == kInvokeMessage)
    {
        auto* const invoker = reinterpret_cast<CWin32ThreadInvokerBase*>(
            Platform::GetWindowLongPtr(window, Platform::Gwlp::UserData));
        // The cookie travels in the low 32 bits.
        const auto cookie = static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam));
        // Null once ReleaseInvokerWindow has emptied the slot; the message is then dropped but
        // still answered with 0.
        if (invoker != nullptr)
            invoker->HandleInvokeMessage(wParam, cookie);
        return 0;
    }
    return Platform::DefWindowProc(window, id, wParam, lParam);
}

} // namespace InvokerWindowsDetail

Platform::WindowHandle CreateInvokerWindow(const char* classLiteral, std::uint32_t style,
    Platform::WindowHandle parent, CWin32ThreadInvokerBase* invoker)
{
    // Must stay alive until the window is made, because windowClass.name and the creation call
    // both point into its characters.
    const Core::CCharString className = MakeModuleName(classLiteral);
    Platform::CWindowClass windowClass;
    windowClass.procedure = &InvokerWindowsDetail::InvokerWindowProcedure;
    windowClass.module = GetGuiModule().GetHandle();
    windowClass.name = className.c_str();
    // Refused once the class exists, which is all that matters here.
    CWin32WindowClassManager::Get().RegisterWindowClass(windowClass);
    // The invoker comes back as lpCreateParams in the create message, which is sent during this
    // call, so the link is in place before the caller gets the handle.
    return Platform::CreateWindowEx(0, className.c_str(), "", style, 0, 0, 0, 0, parent, 0,
        GetGuiModule().GetHandle(), invoker);
}

void ReleaseInvokerWindow(Platform::WindowHandle window)
{
    if (window == Platform::kNoWindow || !Platform::IsWindow(window))
        return;
    Platform::SetWindowLongPtr(window, Platform::Gwlp::UserData, 0);
    Platform::DestroyWindow(window);
}

} // namespace Mirren::GUI
