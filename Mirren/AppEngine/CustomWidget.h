// Widgets implemented in code that a skin places by element name: the widget and its factory,
// the connector through which a widget binds to the model and reaches its window, and what the
// custom widget parser asks of the skin UI builder that hosts it.
#pragma once

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/Geometry.h"

#include <cstdint>

namespace Mirren::Containers
{
class CNamedAttributes;
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Core
{
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::Graphics
{
class IConst2DSize;
} // namespace Mirren::Graphics

namespace Mirren::GUI
{
class IEvent;
class IKeyEvent;
class IMouseEvent;
class IMouseWheelEvent;
class IWidget;
} // namespace Mirren::GUI

namespace Platform
{
enum class DcHandle : std::uint64_t;
} // namespace Platform

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// How a bound widget tells its window what changed. Used on the GUI thread.
class IAppGuiNotifier
{
public:
    // Asks for a redraw of that rectangle of the widget; an empty rectangle is ignored.
    virtual void InvalidateRect(int x, int y, int width, int height) = 0;
    // The preferred size changed: the host asks for it again and lays the widget out anew.
    virtual void UpdatePreferredSize() = 0;
    // Where the widget stands in the native window of the skin widget that shows it (widget
    // units); (0, 0) from a host that does not tell.
    [[nodiscard]] virtual Core::C2DPoint GetPlaceInWindow() { return {}; }
    // Raised after that place changed (a layout moved the widget or one of its containers);
    // null from a host that does not tell.
    [[nodiscard]] virtual Core::IEventProvider* GetPlaceEvents() { return nullptr; }
    virtual ~IAppGuiNotifier() {}
};

// What a custom widget's Bind receives: the model connector and the widget's notifier.
class IAppGuiConnect : public virtual IAppModelConnect
{
public:
    // The notifier of the widget being bound, or null.
    [[nodiscard]] virtual IAppGuiNotifier* GetNotifier() = 0;
    ~IAppGuiConnect() override {}
};

// What a custom widget draws: its preferred size and its painting into a native device context.
// GUI thread only.
class ICustomNative2DRenderer
{
public:
    // A negative size means no preference.
    [[nodiscard]] virtual int GetWidth() = 0;
    [[nodiscard]] virtual int GetHeight() = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    // Paints at the context's origin; the scales are the display's device pixels per unit.
    virtual void Draw(Platform::DcHandle dc, double xScale, double yScale) = 0;
    // Whether what lies behind shows through.
    [[nodiscard]] virtual bool IsTranslucent() = 0;
    // Whether the point (widget units) belongs to the widget.
    [[nodiscard]] virtual bool HitTest(int x, int y) = 0;
    virtual ~ICustomNative2DRenderer() {}
};

// A custom widget's keyboard input; each key handler answers true when it handled the event.
class ICustomKeyboardHandler
{
public:
    [[nodiscard]] virtual bool AcceptsKey(const GUI::IKeyEvent& event) = 0;
    virtual bool OnKeyDown(const GUI::IKeyEvent& event) = 0;
    virtual bool OnKeyUp(const GUI::IKeyEvent& event) = 0;
    virtual bool OnFocusGained(const GUI::IEvent& event) = 0;
    virtual bool OnFocusLost(const GUI::IEvent& event) = 0;
    virtual ~ICustomKeyboardHandler() {}
};

// A custom widget's mouse input, in the order of the mouse target's events; each answers true
// when it handled the event, which then goes no further.
class ICustomMouseHandler
{
public:
    virtual bool OnLeftButtonDown(const GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftButtonUp(const GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftDoubleClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonDown(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonUp(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnRightDoubleClick(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseEnter(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseMove(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseHover(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseLeave(const GUI::IEvent& event) = 0;
    virtual bool OnMouseDrag(const GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseWheel(const GUI::IMouseWheelEvent& event) = 0;
    virtual ~ICustomMouseHandler() {}
};

class ICustomWidget
{
public:
    // Stores the log (borrowed, null allowed) through which Bind reports; returns the previous.
    virtual Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* log) = 0;
    // Finds the objects the widget works on; false when a required one is missing.
    virtual bool Bind(IAppGuiConnect* connector) = 0;
    virtual void Unbind() = 0;
    // The widget's preferred size (borrowed), or null when it has none.
    [[nodiscard]] virtual Graphics::IConst2DSize* GetPreferredSize() = 0;
    // What draws the widget and its input handlers; null for none.
    [[nodiscard]] virtual ICustomNative2DRenderer* GetNativeRenderer() { return nullptr; }
    [[nodiscard]] virtual ICustomKeyboardHandler* GetKeyboardHandler() { return nullptr; }
    [[nodiscard]] virtual ICustomMouseHandler* GetMouseHandler() { return nullptr; }
    virtual ~ICustomWidget() {}
};

class ICustomWidgetFactory
{
public:
    // A new widget, owned by the caller, read from the element's attributes; null on failure.
    [[nodiscard]] virtual ICustomWidget*
    CreateWidget(const Containers::IConstNamedAttributes& attributes) = 0;
    virtual ~ICustomWidgetFactory() {}
};

// The skin UI builder's holder of one custom widget in its window. Disconnect unbinds the widget.
class ICustomWidgetHost : public virtual Core::IDisconnect
{
public:
    // The widget held, or null.
    [[nodiscard]] virtual ICustomWidget* GetCustomWidget() = 0;
    // The GUI widget that shows the custom widget, or null before it has one.
    [[nodiscard]] virtual GUI::IWidget* GetHostWidget() = 0;
    virtual void SetSize(int width, int height) = 0;
    [[nodiscard]] virtual IAppGuiNotifier* GetNotifier() = 0;
    ~ICustomWidgetHost() override {}
};

// What the custom widget parser calls of the skin UI builder's element handling.
class ICustomWidgetBuilder
{
public:
    // The common pre-parse of widget attributes (records the ids they refer to).
    virtual bool PreParseWidgetAttributes(const Containers::IConstNamedAttributes& attributes) = 0;
    // The common start of a widget element.
    virtual bool StartWidgetElement(const Containers::IConstNamedAttributes& attributes) = 0;
    // A new host of widget, owned by the caller; with isOwned the widget is taken, also when no
    // host can be made (null).
    [[nodiscard]] virtual ICustomWidgetHost* CreateWidgetHost(ICustomWidget* widget,
                                                              bool isOwned) = 0;
    // Adds host to the window with the element's attributes; the window owns the host from now
    // on and keeps it until the skin's model is gone. The flags tell whether the widget's
    // preferred width and height were -1.
    virtual void AddWidget(ICustomWidgetHost* host, const Containers::CNamedAttributes& attributes,
                           bool isPreferredWidthUnset, bool isPreferredHeightUnset) = 0;
    // The model factory building the skin's model.
    [[nodiscard]] virtual CSkinModelFactory* GetModelFactory() = 0;
    virtual ~ICustomWidgetBuilder() {}
};

} // namespace Mirren::AppEngine
