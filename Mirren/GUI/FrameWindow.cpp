// Creation of the frame-class top-level windows.
#include "Mirren/GUI/FrameWindow.h"

#include "Mirren/GUI/TopLevelWindowKinds.h"

#include "Platform/Styles.h"

namespace Mirren::GUI
{

// Both windows are created from the same frame kind with a zero first argument; the tool frame
// differs only by its extended style.
bool CFrameWindow::Create(Platform::WindowHandle owner)
{
    return CreateNativeWindow(owner, GetFrameWindowKind(0, 0));
}

bool CToolFrameWindow::Create(Platform::WindowHandle owner)
{
    return CreateNativeWindow(owner, GetFrameWindowKind(0, Platform::ExStyle::ToolWindow));
}

} // namespace Mirren::GUI
