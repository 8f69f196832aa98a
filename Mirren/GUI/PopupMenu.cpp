// Showing a popup menu at a point and turning the command the window system posts for the choice
// into the chosen item's position.
#include "Mirren/GUI/Menu.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Platform/Menu.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"

namespace Mirren::GUI
{

int CPopupMenu::Track(Platform::WindowHandle owner, const Core::C2DPoint& screenPoint)
{
    const Core::C2DPoint physical = ProbePosition(screenPoint);
    Platform::TrackPopupMenu(GetNativeHandle(), Platform::Tpm::RightButton, physical.x,
        physical.y, 0, owner, nullptr);
    Platform::CMessage message;
    if (!Platform::PeekMessage(message, owner, Platform::Msg::MenuCommand,
            Platform::Msg::MenuCommand, Platform::Peek::Remove))
        return -1;
    if (message.window == owner)
    {
        const int position = HandleMenuCommand(message);
        if (position != -1)
            return position;
    }
    // Not one of our items: whoever made it handles it.
    Platform::DispatchMessage(message);
    return -1;
}

int CPopupMenu::Track(const IObject& owner, const Core::C2DPoint& screenPoint)
{
    return Track(owner.GetOwnerWindowHandle(), screenPoint);
}

} // namespace Mirren::GUI
