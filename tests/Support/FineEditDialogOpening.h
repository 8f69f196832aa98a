// Opens a fine-edit dialog over the harness's window as its openers do.
#pragma once

#include "Mirren/GUI/TopLevelWindow.h"
#include "tests/Support/LightWidgetHarness.h"

namespace Corvex::Testing
{

// Hidden, owned by the harness's window, placed, shown; false when the window was not made.
inline bool OpenFineEditDialog(Mirren::GUI::CWindow& dialog, CLightWidgetHarness& harness)
{
    dialog.SetVisible(false);
    if (!dialog.Create(harness.GetWindow().GetNativeHandle()))
        return false;
    dialog.SetPosition({300, 200});
    dialog.SetVisible(true);
    CLightWidgetHarness::Pump();
    return true;
}

} // namespace Corvex::Testing
