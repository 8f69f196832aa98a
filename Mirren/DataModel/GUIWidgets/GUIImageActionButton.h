// A button with one image per widget state that runs model actions: the left action on a click or
// Enter, the right action on a right click. It is enabled exactly while its left action is.
#pragma once

#include "Mirren/DataModel/GUIWidgets/GUIActionButtonBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// A builder binds the actions through the action controls and sets the images and the size on
// GetDrawer. GUI thread only.
class CGUIImageActionButton : public TGUIActionButton<CPushableImageWidgetGraphics>
{
public:
    // Either action may be null; neither is owned.
    CGUIImageActionButton(Objects::IConstAction* leftAction, Objects::IConstAction* rightAction)
        : TGUIActionButton(leftAction, rightAction)
    {
    }
};

} // namespace Mirren::DataModel::GUIWidgets
