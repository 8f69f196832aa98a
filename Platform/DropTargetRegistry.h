// Inside the window system: the drop targets registered on windows, as the drag loop and window
// destruction reach them. Not for use outside Platform.
#pragma once

#include "Platform/Types.h"

namespace Platform
{

class IDropTarget;

// The target registered on the window or on its nearest ancestor with one, with one reference
// more (the caller releases it); null when there is none.
[[nodiscard]] IDropTarget* FindDropTargetFor(WindowHandle window);
// The window is being destroyed: its target, if any, is released.
void RevokeDropTargetOfDestroyedWindow(WindowHandle window);

} // namespace Platform
