// An action button without a picture: an area of a skin whose clicks run model actions (the left
// action on a click or Enter, the right one on a right click), enabled while its left action is.
#pragma once

#include "Mirren/DataModel/GUIWidgets/GUIActionButtonBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// A builder binds the actions through the action controls. Its whole area takes the gestures;
// its size is the layout's. GUI thread only.
class CGUIInvisibleActionButton : public TGUIActionButton<Graphics::C2DEmptyGraphics>
{
public:
    // Either action may be null; neither is owned.
    CGUIInvisibleActionButton(Objects::IConstAction* leftAction,
        Objects::IConstAction* rightAction)
        : TGUIActionButton(leftAction, rightAction)
    {
    }
};

} // namespace Mirren::DataModel::GUIWidgets
