// The hosted view's parent window, made in the hosting window and synchronised with the X server
// before the view's own connection refers to it. Compiled alone: Xlib's macros must not meet the
// headers of the library's other sources.
#include "Mirren/Audio/PluginHost/VST3Host/VST3ViewParent.h"

#include "Mirren/Audio/PluginHost/KeyForwardingWindowClass.h"

#include "Platform/DefaultProcedure.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "Platform/X11/X11Desktop.h"

#include <algorithm>

#include <X11/Xlib.h>

namespace Mirren::Audio::VST3Host
{

namespace VST3ViewParentDetail
{

constexpr const char* kClassName = "MirrenVST3ViewParent";

// An X window has a size of at least 1 x 1.
int AtLeastOne(int length)
{
    return std::max(length, 1);
}

} // namespace VST3ViewParentDetail

bool CVST3ViewParent::Create(Platform::WindowHandle hosting, Core::C2DSize size)
{
    using namespace VST3ViewParentDetail;
    Destroy();
    if (hosting == Platform::kNoWindow || !Platform::IsWindow(hosting) || !PluginHost::EnsureKeyForwardingWindowClass(kClassName))
        return false;
    // On a display the child asks for an X window of its own, wherever the hosting window is.
    window = Platform::CreateWindowEx(
        Platform::ExStyle::NativeChild, kClassName, "",
        Platform::Style::Child | Platform::Style::Visible | Platform::Style::ClipChildren, 0, 0,
        AtLeastOne(size.width), AtLeastOne(size.height), hosting, 0, Platform::GetThisModule(),
        nullptr);
    if (window == Platform::kNoWindow)
        return false;
    if (!Platform::X11::IsOpen())
    {
        nativeId = static_cast<std::uint64_t>(window);
        return true;
    }
    nativeId = Platform::X11::GetXWindow(window);
    if (nativeId == 0)
    {
        Destroy();
        return false;
    }
    // The view creates its windows in this one through a connection of its own: the server
    // must know it first.
    XSync(Platform::X11::GetDisplay(), False);
    return true;
}

void CVST3ViewParent::Destroy()
{
    if (window != Platform::kNoWindow && Platform::IsWindow(window))
        Platform::DestroyWindow(window);
    window = Platform::kNoWindow;
    nativeId = 0;
}

void CVST3ViewParent::Resize(Core::C2DSize size)
{
    using namespace VST3ViewParentDetail;
    if (window == Platform::kNoWindow || !Platform::IsWindow(window))
        return;
    Platform::MoveWindow(window, 0, 0, AtLeastOne(size.width), AtLeastOne(size.height));
}

} // namespace Mirren::Audio::VST3Host
