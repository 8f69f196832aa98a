// The hidden top-level window that the plug-in editor keeps: a frame never shown by creation,
// whose native window carries the null-window mark, so that no window can be owned by it.
#pragma once

#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"

namespace Mirren::GUI
{

// The window's thread. Its own events target marks the window while it is created and passes
// every event on to the window's native handler.
class CNullWindow final : public CFrameWindow, public CWidgetEventsTarget
{
public:
    // Invisible from the start.
    CNullWindow();

    [[nodiscard]] IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    // Marks the native window, then lets the native handler answer.
    bool OnCreate(const IWindowCreateEvent& event) override;
};

} // namespace Mirren::GUI
