// The parameter text edit box.
#include "Mirren/DataModel/GUIWidgets/GUISysParamTextEditBox.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUISysParamTextEditBox::CGUISysParamTextEditBox(Controls::Param* param)
    : CGUISysParamTextEditBoxControl(param), CTextEditBoxBase(&paramControl)
{
    SetChangeOnType(false);
}

} // namespace Mirren::DataModel::GUIWidgets
