// One link from a hosted plug-in parameter to one control of the skin: while the user moves the
// hosted parameter in the plug-in's own editor, the control follows it, over the target's range.
#pragma once

#include "Mirren/Audio/PluginHost/ParameterListener.h"

namespace Mirren::Audio::PluginHost
{

// The control follows only during a gesture on the hosted parameter: automation and presets,
// which change the value without a gesture, do not move it.
class CMappedParameter : public CParameterListener
{
public:
    // When the hosted parameter is in a gesture already, the control's gesture begins at once.
    // The link listens in the given mode from its first event on.
    CMappedParameter(System::IThreadInvoker* invoker, HostedParameter* parameter,
                     HostedParameter* control, double min, double max, CListenMode mode = {});

    // Stops listening; a control still in a gesture ends it. Then forgets the control.
    void Detach() override;

    [[nodiscard]] HostedParameter* GetControl() const noexcept { return control; }
    [[nodiscard]] bool IsCapturing() const noexcept { return capturing; }

    // The control's position for a hosted position over the target's range [min, max]: min
    // itself when the range is empty, clamped to 0 to 1.
    [[nodiscard]] static double ControlPosition(double hostedPosition, double min,
                                                double max) noexcept;

protected:
    void BeginCaptureOnInvoker() override;
    void ValueChangedOnInvoker() override;
    void EndCaptureOnInvoker() override;

private:
    HostedParameter* control;
    bool capturing = false;
    const double min;
    const double max;
};

} // namespace Mirren::Audio::PluginHost
