// The pushable widget state: the rules that turn the widget's flags into one state number.
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"

#include "Mirren/GUI/LightWidget.h"

namespace Mirren::DataModel::GUIWidgets
{

CPushableWidgetState::CPushableWidgetState(GUI::ILightWidget& widget)
    : TValue(PushableWidget::kNormal), updateCommand(this, &CPushableWidgetState::Update),
      widget(widget)
{
    widget.GetState().GetValueChangedEvent().AddListener(updateCommand);
    // The widget may already be disabled, focused or under the pointer, and the listener would
    // report only later changes.
    Update();
}

CPushableWidgetState::~CPushableWidgetState()
{
    widget.GetState().GetValueChangedEvent().RemoveListener(updateCommand);
}

void CPushableWidgetState::Update()
{
    // The first match wins: a pushed widget under the pointer shows pushed and falls back to hover
    // on release. Disabling hides the pushed flag without clearing it. Whoever changes that flag
    // must call Update.
    if (!widget.IsEnabled())
        SetValue(PushableWidget::kDisabled);
    else if (isPushed)
        SetValue(PushableWidget::kPushed);
    else if (widget.IsMouseOver())
        SetValue(PushableWidget::kHover);
    else if (widget.HasFocus())
        SetValue(PushableWidget::kFocused);
    else
        SetValue(PushableWidget::kNormal);
}

} // namespace Mirren::DataModel::GUIWidgets
