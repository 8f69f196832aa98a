// The system edit box bound to a model string through its own string control.
#pragma once

#include "Mirren/DataModel/Controls/StringControl.h"
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Holds the string control so that it is made before the box and outlives it.
class CGUISysStringEditBoxControl
{
protected:
    explicit CGUISysStringEditBoxControl(Controls::String* string) : stringControl(string) {}

    Controls::CStringControl stringControl;
};

// Writes on every change of its text. Binding later goes through GetStringControl. GUI thread
// only.
class CGUISysStringEditBox final : private CGUISysStringEditBoxControl,
                                   public GUI::Widgets::CTextEditBoxBase
{
public:
    // string may be null.
    explicit CGUISysStringEditBox(Controls::String* string = nullptr);

    [[nodiscard]] Controls::CStringControl& GetStringControl() { return stringControl; }
};

} // namespace Mirren::DataModel::GUIWidgets
