// The default events target of windowed widgets and top-level windows: it hands each event's
// message to the window's default processing, so that an object without an events target of
// its own behaves like a plain native window.
#pragma once

#include "Mirren/GUI/WidgetEventsTarget.h"

namespace Mirren::GUI
{

class IWindowProc;

// GUI thread only.
class CNativeWidgetEventsHandler final : public IWidgetEventsTarget
{
public:
    // The window procedure is not owned and must outlive the handler.
    explicit CNativeWidgetEventsHandler(IWindowProc& windowProc) : windowProc(windowProc) {}

    void OnSize(const ISizeEvent& event) override;
    void OnMove(const IPositionEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnEvent(const IEvent& event) override;
    // Always true: the creation goes on.
    bool OnCreate(const IWindowCreateEvent& event) override;
    void OnDestroy(const IEvent& event) override;
    // Nothing: a native window has no owner-change processing.
    void OnOwnerChange(const IEvent& event) override;

private:
    IWindowProc& windowProc;
};

} // namespace Mirren::GUI
