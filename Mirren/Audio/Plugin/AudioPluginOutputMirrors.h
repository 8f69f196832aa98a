// Copies of the core filter's outputs that other threads read: its output strings, curves,
// surfaces and custom properties, and its second (private) output parameter group.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsTypes.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{

// A base of the internals, which build the copies and fill them (UpdateOutputs) under their
// outputs lock; readers go through each copy's own value interface.
class CAudioPluginOutputMirrors
{
public:
    CAudioPluginOutputMirrors(const CAudioPluginOutputMirrors&) = delete;
    CAudioPluginOutputMirrors& operator=(const CAudioPluginOutputMirrors&) = delete;

    [[nodiscard]] Internals::OutputStrings& GetOutputStrings() noexcept { return *outputStrings; }
    [[nodiscard]] Internals::OutputCurves& GetOutputCurves() noexcept { return *outputCurves; }
    [[nodiscard]] Internals::OutputSurfaces& GetOutputSurfaces() noexcept
    {
        return *outputSurfaces;
    }
    [[nodiscard]] Internals::OutputCustomProperties& GetOutputCustomProperties() noexcept
    {
        return *outputCustomProperties;
    }
    // The core's second output parameter group, one value per parameter.
    [[nodiscard]] int GetPrivateOutputParamsCount() const noexcept;
    [[nodiscard]] DataModel::Objects::CMTCaptureParam& GetPrivateOutputParam(int index) noexcept;
    // The same values as one read-only vector, for the GUI connections.
    [[nodiscard]] const OutputParamValues& GetPrivateOutputs() const noexcept;

protected:
    class CPrivateOutputsView;

    CAudioPluginOutputMirrors();
    ~CAudioPluginOutputMirrors();

    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> privateOutputParams;
    std::unique_ptr<Internals::OutputCurves> outputCurves;
    std::unique_ptr<Internals::OutputStrings> outputStrings;
    std::unique_ptr<Internals::OutputSurfaces> outputSurfaces;
    std::unique_ptr<Internals::OutputCustomProperties> outputCustomProperties;

private:
    std::unique_ptr<CPrivateOutputsView> privateOutputsView;
};

} // namespace Mirren::Audio::Plugin
