// A skin's context menu shown at the mouse cursor inside the window of its parent.
#include "Mirren/AppEngine/PopupMenuWidget.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/WidgetBase.h"
#include "Mirren/GUI/Window.h"
#include "Platform/Types.h"

namespace Mirren::AppEngine
{

bool CPopupMenuWidget::CreateInWindow(GUI::IWindow* window)
{
    parentWindow = window;
    parentWidget = nullptr;
    parentLightWidget = nullptr;
    return true;
}

bool CPopupMenuWidget::CreateInParent(GUI::IWidget* parent)
{
    parentWindow = nullptr;
    parentWidget = parent;
    parentLightWidget = nullptr;
    return true;
}

bool CPopupMenuWidget::CreateInHost(GUI::IWidgetBase* host)
{
    parentWindow = nullptr;
    parentWidget = nullptr;
    parentLightWidget = host;
    return true;
}

// At most one pointer is set, so the order of the tests does not affect the result; the last
// return also covers the case of no parent, where it gives null.
GUI::IObject* CPopupMenuWidget::GetParentObject() const noexcept
{
    if (parentWindow != nullptr)
        return parentWindow;
    if (parentWidget != nullptr)
        return parentWidget;
    return parentLightWidget;
}

// The result starts at -1 and only Track changes it, so a missing parent and a parent outside any
// native window both give -1.
int CPopupMenuWidget::Popup()
{
    // The gesture begins before the owner is looked up and ends on the common way out, so begin
    // and end stay paired even when no menu is shown.
    capture.BeginCapture();
    int position = -1;
    // A window shows the menu itself; a widget in the window it lives in.
    Platform::WindowHandle owner{};
    if (parentWindow != nullptr)
        owner = parentWindow->GetNativeHandle();
    else if (const GUI::IObject* const parent = GetParentObject(); parent != nullptr)
        owner = parent->GetOwnerWindowHandle();
    // An empty handle means there is no native window to own the menu, so Track is skipped.
    if (owner != Platform::WindowHandle{})
        position = menu.Track(owner, GUI::GetCursorPosition());
    capture.EndCapture();
    return position;
}

void CPopupMenuWidget::Disconnect()
{
    menu.Disconnect(true);
}

} // namespace Mirren::AppEngine
