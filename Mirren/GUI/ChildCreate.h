// Creation of an object's native window inside a window, a parent widget or a host widget that
// has no native window of its own.
#pragma once

namespace Mirren::GUI
{

class IWidget;
class IWidgetBase;
class IWindow;

// Used on the GUI thread. Each operation answers whether the native window was created.
class IChildCreate
{
public:
    // In the native window of the given window; a widget also becomes the window's content
    // widget, not owned by it.
    virtual bool CreateInWindow(IWindow* window) = 0;
    // In the native window of the given parent widget.
    virtual bool CreateInParent(IWidget* parent) = 0;
    // For a host without a native window (a light widget): in the host's parent widget,
    // positioned relative to the host, which is kept for later position computations; a
    // top-level window is owned by that parent.
    virtual bool CreateInHost(IWidgetBase* host) = 0;
    virtual ~IChildCreate() {}
};

} // namespace Mirren::GUI
