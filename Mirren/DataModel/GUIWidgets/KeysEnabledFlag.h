// The switch that turns a widget control's key handling on and off (the skin's "default_keys_"
// attributes reach it through its IEnable face).
#pragma once

#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::DataModel::GUIWidgets
{

// On at construction; notifies only real changes. GUI thread only.
class CKeysEnabledFlag final : public virtual Core::IEnable
{
public:
    CKeysEnabledFlag() = default;
    CKeysEnabledFlag(const CKeysEnabledFlag&) = delete;
    CKeysEnabledFlag& operator=(const CKeysEnabledFlag&) = delete;

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return changed; }
    void SetEnabled(bool enabled) override
    {
        if (enabled == isEnabled)
            return;
        isEnabled = enabled;
        changed.Notify();
    }

private:
    bool isEnabled = true;
    Core::CEventProvider changed;
};

} // namespace Mirren::DataModel::GUIWidgets
