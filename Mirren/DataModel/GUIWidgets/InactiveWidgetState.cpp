// The inactive widget state: the widget's enabled flag as one state number.
#include "Mirren/DataModel/GUIWidgets/InactiveWidgetState.h"

#include "Mirren/GUI/LightWidget.h"

namespace Mirren::DataModel::GUIWidgets
{

CInactiveWidgetState::CInactiveWidgetState(GUI::ILightWidget& widget)
    : TValue(InactiveWidget::kNormal), updateCommand(this, &CInactiveWidgetState::Update),
      widget(widget)
{
    widget.GetState().GetValueChangedEvent().AddListener(updateCommand);
    Update();
}

CInactiveWidgetState::~CInactiveWidgetState()
{
    widget.GetState().GetValueChangedEvent().RemoveListener(updateCommand);
}

void CInactiveWidgetState::Update()
{
    SetValue(widget.IsEnabled() ? InactiveWidget::kNormal : InactiveWidget::kDisabled);
}

} // namespace Mirren::DataModel::GUIWidgets
