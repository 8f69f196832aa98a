// Creation of the generic top-level window from its options.
#include "Mirren/GUI/GenericWindow.h"

#include "Mirren/GUI/TopLevelWindowKinds.h"

namespace Mirren::GUI
{

bool CGenericWindow::Create(Platform::WindowHandle owner)
{
    return CreateNativeWindow(owner, GetGenericWindowKind(genericOptions));
}

} // namespace Mirren::GUI
