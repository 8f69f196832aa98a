// Top-level windows of the frame class: the plain frame, and the tool frame of the setup dialogs.
#pragma once

#include "Mirren/GUI/TopLevelWindow.h"

namespace Mirren::GUI
{

// An overlapped window with caption, system menu, sizing border and boxes. The window's thread.
class CFrameWindow : public CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override;
};

// The same frame as a tool window (small caption, not in the task bar); the setup dialogs derive
// from it. The window's thread.
class CToolFrameWindow : public CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override;
};

} // namespace Mirren::GUI
