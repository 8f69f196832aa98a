// The system edit box bound to a model parameter through its own parameter text control: it
// shows the parameter's text and parses what is committed back into the parameter.
#pragma once

#include "Mirren/DataModel/Controls/ParamTextControl.h"
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Holds the parameter text control so that it is made before the box and outlives it.
class CGUISysParamTextEditBoxControl
{
protected:
    explicit CGUISysParamTextEditBoxControl(Controls::Param* param) : paramControl(param) {}

    Controls::CParamTextControl paramControl;
};

// Commits on Enter and focus loss. Binding later goes through GetParamControl. GUI thread only.
class CGUISysParamTextEditBox final : private CGUISysParamTextEditBoxControl,
                                      public GUI::Widgets::CTextEditBoxBase
{
public:
    // param may be null.
    explicit CGUISysParamTextEditBox(Controls::Param* param = nullptr);

    [[nodiscard]] Controls::CParamTextControl& GetParamControl() { return paramControl; }
};

} // namespace Mirren::DataModel::GUIWidgets
