// A module of its own that links the window system, as a plug-in does: a test loads it, has it
// fill the window system's process-wide tables, and unloads it again.
#include "Platform/Brush.h"
#include "Platform/Cursor.h"
#include "Platform/Gdi.h"
#include "Platform/Window.h"

// Makes the desktop, the drawing objects' table and the cursors' table of this module, and
// leaves in them what a plug-in leaves once its editors are gone: the roots, the stock objects
// and the standard cursors. False when one of them is missing.
extern "C" __attribute__((visibility("default"))) bool UseWindowSystemTables()
{
    using namespace Platform;
    if (GetDesktopWindow() == kNoWindow)
        return false;
    const GdiHandle brush = CreateSolidBrush(MakeRgb(10, 20, 30));
    if (brush == kNoGdiObject || !DeleteObject(brush))
        return false;
    return LoadCursor(nullptr, Idc::Arrow) != kNoCursor;
}
