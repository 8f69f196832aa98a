// The binding of action buttons: follows the bound action's enabled state and description, and
// carries the button's own gesture state.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Connect.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::DataModel::Objects
{
class IConstAction;
}

namespace Mirren::DataModel::Controls
{

// The gesture (CCapture) is the widget's own: the action has none. Unbound, the control reports
// itself disabled. The action is not owned. GUI thread only.
class CActionControl : public Core::CCapture,
                       public virtual Core::TIConnect<Objects::IConstAction>,
                       public virtual Core::IConstEnable,
                       public virtual Core::IDisconnect
{
public:
    // action may be null.
    explicit CActionControl(Objects::IConstAction* action = nullptr);
    CActionControl(const CActionControl&) = delete;
    CActionControl& operator=(const CActionControl&) = delete;
    ~CActionControl() override;

    // Unhooks the previous action. A new action (not null) fires action-changed, then
    // enabled-changed when the enabled state differs from before, then info-changed; null fires
    // nothing.
    void Connect(Objects::IConstAction* action) override;
    void Disconnect() override;

    // The bound action's state; false unbound.
    [[nodiscard]] bool IsEnabled() const override;
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override
    {
        return enabledChanged;
    }

    [[nodiscard]] Objects::IConstAction* GetAction() const { return action; }
    [[nodiscard]] Core::IEventProvider& GetActionChangedEvent() { return actionChanged; }
    // A new action, or a change of the bound action's description.
    [[nodiscard]] Core::IEventProvider& GetInfoChangedEvent() { return infoChanged; }

private:
    void OnEnabledChanged() { enabledChanged.Notify(); }
    void OnInfoChanged() { infoChanged.Notify(); }

    Core::TCommand<CActionControl> enabledListener;
    Core::TCommand<CActionControl> infoListener;
    Objects::IConstAction* action = nullptr;
    Core::CEventProvider actionChanged;
    Core::CEventProvider enabledChanged;
    Core::CEventProvider infoChanged;
};

} // namespace Mirren::DataModel::Controls
