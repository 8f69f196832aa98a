// The writable parameter binding that every parameter-editing widget holds: positions set by
// gestures become parameter values, bracketed by begin and end capture on the parameter.
#pragma once

#include "Mirren/Core/Connect.h"
#include "Mirren/DataModel/Controls/BaseParamViewer.h"

namespace Mirren::DataModel::Controls
{

// Adds writing, an enabled state, fine mode and the page step to the viewer. The parameter is not
// owned. A control destroyed in the middle of a gesture ends the parameter's gesture first, so
// that the model (and the host's automation behind it) is never left touched by a widget that is
// gone. GUI thread only.
class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<Param>
{
public:
    static constexpr double kPageStepRatio = 5.0;
    static constexpr int kDefaultFineRatio = 10;

    // param may be null: widgets are built unbound and connected later.
    explicit CParamControl(Param* param = nullptr);
    CParamControl(const CParamControl&) = delete;
    CParamControl& operator=(const CParamControl&) = delete;
    ~CParamControl() override;

    // Unhooks the previous parameter and follows param (null: none).
    void Connect(Param* param) override;
    void Disconnect() override;

    void SetPosition(double position) override;
    void ResetToDefault() override;
    [[nodiscard]] Core::ICapture& GetParamCapture() override { return GetParamCaptureMirror(); }
    void SetFineMode(bool isFine) override;
    [[nodiscard]] bool IsFineMode() const override { return isFineMode; }
    void SetFineRatio(int ratio) override;
    [[nodiscard]] int GetFineRatio() const override { return fineRatio; }
    [[nodiscard]] Param* GetParam() const override { return writableParam; }
    [[nodiscard]] double GetPageStepRatio() const override { return kPageStepRatio; }

    // The own gesture: the own begin event fires before the parameter's BeginCapture, the own end
    // event after the parameter's EndCapture. A second begin or an unmatched end does nothing.
    // Neither depends on the enabled state; unbound, only the own state and events change.
    void BeginCapture() override;
    void EndCapture() override;

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override
    {
        return enabledChanged;
    }
    void SetEnabled(bool enabled) override;

private:
    bool isEnabled = true;
    Core::CEventProvider enabledChanged;
    Param* writableParam = nullptr;
    int fineRatio = kDefaultFineRatio;
    bool isFineMode = false;
};

} // namespace Mirren::DataModel::Controls
