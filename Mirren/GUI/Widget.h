// A widget that owns a native child window: its handle, redraws in physical pixels, parenting,
// children, z-order, tab stop, screen position and painting options.
#pragma once

#include "Mirren/GUI/SystemObject.h"
#include "Mirren/GUI/WidgetBase.h"

namespace Mirren::Containers
{
template<class T>
class IIterator;
}

namespace Mirren::Graphics
{
class I2DDrawer;
}

namespace Mirren::GUI
{

// Used on the GUI thread.
class IWidget : public virtual IWidgetBase, public virtual ISystemObject
{
public:
    // The native child window; null when none.
    [[nodiscard]] virtual Platform::WindowHandle GetNativeHandle() const = 0;
    // Invalidates a rectangle in physical pixels from the top-left corner of the native window.
    // Translucent children under it are always redrawn with it, the others only with
    // includeChildren.
    virtual void Redraw(const Core::C2DRectangle& physicalRectangle, bool includeChildren) = 0;
    // Moves the native child window under the given widget's native window.
    virtual void SetParent(IWidget& parent) = 0;
    // A new iterator over the widgets of the native child windows, which the caller deletes.
    // Foreign child windows are visited through widget adapters with includeForeign, else
    // skipped.
    [[nodiscard]] virtual Containers::IIterator<IWidget>* GetChildren(bool includeForeign) = 0;
    // Z-order just above the given sibling.
    virtual void PlaceAbove(IWidget& sibling) = 0;
    // Bottom of the z-order.
    virtual void SendToBack() = 0;
    // Z-order just below the given sibling.
    virtual void PlaceBelow(IWidget& sibling) = 0;
    [[nodiscard]] virtual bool IsTabStop() const = 0;
    virtual void SetTabStop(bool isTabStop) = 0;
    // The screen position of the native window's top-left corner.
    [[nodiscard]] virtual Core::C2DPoint GetScreenPosition() const = 0;
    // Notified when the top-level window that contains the widget changes.
    [[nodiscard]] virtual Core::IEventProvider& GetOwnerChangeEvents() = 0;
    // Whether erasing the background paints the widget's content into the erase device context.
    virtual void SetPaintOnEraseBackground(bool paintsOnErase) = 0;
    // 0 no back buffer, 1 a device-compatible back bitmap, 2 a 24-bit back buffer.
    virtual void SetBufferingMode(int mode) = 0;
    // With true, each Redraw also schedules one native update, so that the repaint comes before
    // further queued input (initially false).
    virtual void SetSynchronousUpdate(bool isSynchronous) = 0;
    // Paints the widget and all its native child windows into a draw surface.
    [[nodiscard]] virtual Graphics::I2DDrawer& GetRecursiveDrawer() = 0;
    // Raised on a parent widget by a native button or check box while it paints (initially
    // false).
    virtual void SetPaintingChild(bool isPaintingChild) = 0;
};

} // namespace Mirren::GUI
