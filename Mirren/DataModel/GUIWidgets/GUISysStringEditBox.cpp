// The string edit box.
#include "Mirren/DataModel/GUIWidgets/GUISysStringEditBox.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUISysStringEditBox::CGUISysStringEditBox(Controls::String* string)
    : CGUISysStringEditBoxControl(string), CTextEditBoxBase(&stringControl)
{
    // Each change is written at once, where the parameter's edit box waits for a commit.
    SetChangeOnType(true);
}

} // namespace Mirren::DataModel::GUIWidgets
