// The state a widget that takes no input shows: disabled or normal. The numbers index the
// drawers' per-state images.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Update.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"

namespace Mirren::GUI
{
class ILightWidget;
}

namespace Mirren::DataModel::GUIWidgets
{

namespace InactiveWidget
{

enum EStateValue : int
{
    kDisabled = 0,
    kNormal = 1,
};

} // namespace InactiveWidget

// Follows the enabled flag of the widget through the widget's own state value. The widget is not
// owned and outlives the state. GUI thread only.
class CInactiveWidgetState final
    : public Core::TValue<InactiveWidget::EStateValue, Core::CEventProvider,
                          Core::DefaultEqualFunctor<InactiveWidget::EStateValue>>,
      public virtual Core::IUpdate
{
public:
    explicit CInactiveWidgetState(GUI::ILightWidget& widget);
    CInactiveWidgetState(const CInactiveWidgetState&) = delete;
    CInactiveWidgetState& operator=(const CInactiveWidgetState&) = delete;
    // Leaves the widget's state event.
    ~CInactiveWidgetState() override;

    // Normal while the widget is enabled, else disabled; listeners hear real changes only.
    void Update() override;

private:
    Core::TCommand<CInactiveWidgetState> updateCommand;
    GUI::ILightWidget& widget;
};

} // namespace Mirren::DataModel::GUIWidgets
