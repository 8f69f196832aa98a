// The state a pushable parameter widget shows: its own widget state, plus pushed while the left
// button is held on it. The numbers index the drawers' per-state images and colours.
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

namespace PushableWidget
{

enum EStateValue : int
{
    kDisabled = 0,
    kNormal = 1,
    kFocused = 2,
    // The pointer is over the widget.
    kHover = 3,
    // The left button is held on the widget.
    kPushed = 4,
};

} // namespace PushableWidget

// Follows the widget's own state value. The widget's mouse control writes the pushed flag, then
// runs Update, then notifies the pushed-changed event. The widget is not owned and outlives the
// state. GUI thread only.
class CPushableWidgetState final
    : public Core::TValue<PushableWidget::EStateValue, Core::CEventProvider,
                          Core::DefaultEqualFunctor<PushableWidget::EStateValue>>,
      public virtual Core::IUpdate
{
public:
    explicit CPushableWidgetState(GUI::ILightWidget& widget);
    CPushableWidgetState(const CPushableWidgetState&) = delete;
    CPushableWidgetState& operator=(const CPushableWidgetState&) = delete;
    // Leaves the widget's state event.
    ~CPushableWidgetState() override;

    // Disabled wins, then pushed, pointer over, focus, else normal; listeners hear real changes
    // only.
    void Update() override;

    // Written by the widget's mouse control.
    [[nodiscard]] bool& GetPushedFlag() { return isPushed; }
    [[nodiscard]] bool IsPushed() const { return isPushed; }
    // Notified by the mouse control after each change of the pushed flag.
    [[nodiscard]] Core::CEventProvider& GetPushedChangedEvent() { return pushedChanged; }

private:
    Core::TCommand<CPushableWidgetState> updateCommand;
    GUI::ILightWidget& widget;
    bool isPushed = false;
    Core::CEventProvider pushedChanged;
};

} // namespace Mirren::DataModel::GUIWidgets
