// The string viewer widget: the binding, the drawer on it in the system colours, and the link.
#include "Mirren/DataModel/GUIWidgets/GUIStringViewer.h"

#include "Mirren/GUI/LightWidgets/SystemTextColors.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIStringViewer::CGUIStringViewer(Controls::ConstString* string, bool transparent,
    bool fitsText)
    : viewer(string), textDrawer(&viewer, fitsText)
{
    textDrawer.SetRenderFlag(transparent);
    GUI::LightWidgets::ApplySystemTextColors(textDrawer);
    ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
