// Z-order, destruction, module-unique names, the two message boxes and the DPI scope's end.
#include "Mirren/GUI/NativeWindowFunctions.h"

#include "Mirren/GUI/ModuleIdentity.h"

#include "Platform/MessageBox.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace NativeWindowFunctionsDetail
{
constexpr std::uint32_t kZOrderFlags = Platform::Swp::NoSize | Platform::Swp::NoMove |
                                       Platform::Swp::NoActivate |
                                       Platform::Swp::NoOwnerZOrder;

bool PlaceAfter(Platform::WindowHandle window, Platform::WindowHandle insertAfter)
{
    return Platform::SetWindowPos(window, insertAfter, 0, 0, 0, 0, kZOrderFlags);
}
} // namespace NativeWindowFunctionsDetail

bool SetWindowAbove(Platform::WindowHandle window, Platform::WindowHandle other)
{
    // With nothing above other this is null, the top of the z-order.
    return NativeWindowFunctionsDetail::PlaceAfter(window,
        Platform::GetWindow(other, Platform::Gw::HwndPrev));
}

bool SetWindowBelow(Platform::WindowHandle window, Platform::WindowHandle other)
{
    return NativeWindowFunctionsDetail::PlaceAfter(window, other);
}

bool SetWindowToBottom(Platform::WindowHandle window)
{
    return NativeWindowFunctionsDetail::PlaceAfter(window, Platform::kPlaceBottom);
}

bool SetWindowToTop(Platform::WindowHandle window)
{
    return NativeWindowFunctionsDetail::PlaceAfter(window, Platform::kPlaceTop);
}

bool SetWindowTopMost(Platform::WindowHandle window)
{
    return NativeWindowFunctionsDetail::PlaceAfter(window, Platform::kPlaceTopMost);
}

void DestroyNativeWindow(Platform::WindowHandle window)
{
    if (window != Platform::kNoWindow)
        Platform::DestroyWindow(window);
}

Core::CCharString MakeModuleUniqueName(const char* name)
{
    Core::CCharString literal("::");
    literal.Append(name != nullptr ? name : "");
    return MakeModuleName(literal.c_str());
}

int ShowErrorBox(Platform::WindowHandle owner, const char* text, const char* caption)
{
    return Platform::MessageBox(owner, text, caption, Platform::Mb::IconError);
}

int ShowInformationBox(Platform::WindowHandle owner, const char* text, const char* caption)
{
    return Platform::MessageBox(owner, text, caption, Platform::Mb::IconInformation);
}

CThreadDpiScope::~CThreadDpiScope()
{
    if (previous != 0)
        SetThreadDpiContext(previous);
}

} // namespace Mirren::GUI
