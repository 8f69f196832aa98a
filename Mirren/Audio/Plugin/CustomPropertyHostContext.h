// What the custom property values of a plug-in see of the plug-in that holds them: its own MIDI
// controller lock as the host parameter "host_controller_locked" (a hosted plug-in keeps its
// MIDI set-up through a preset while the host keeps its own), then whatever the state model's
// context answers (the instance model, the plug-in's preferences).
#pragma once

#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Runtime/DynamicObject.h"

namespace Mirren::DataModel
{
class IConstObjectInfo;
}

namespace Mirren::Audio::Plugin
{

class IAudioPluginStateModel;

class CCustomPropertyHostContext final : public ICustomPropertyOwner,
                                         public Runtime::IDynamicObject,
                                         public IHostParamSource
{
public:
    static constexpr const char* kHostLockParamName = "host_controller_locked";

    // midiControllerInfo (whose metadata holds the "locked" entry) outlives the context;
    // stateModel is read through *stateModel at every call (it may be null or change).
    CCustomPropertyHostContext(const DataModel::IConstObjectInfo& midiControllerInfo,
                               IAudioPluginStateModel* const& stateModel) noexcept
        : midiControllerInfo(midiControllerInfo), stateModel(stateModel)
    {
    }
    CCustomPropertyHostContext(const CCustomPropertyHostContext&) = delete;
    CCustomPropertyHostContext& operator=(const CCustomPropertyHostContext&) = delete;

    // Always this context.
    [[nodiscard]] Runtime::IDynamicObject* GetCustomPropertyContext() override { return this; }

    // IHostParamSource itself, else the state model's context's answer.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;

    // "host_controller_locked": a read-only view of the MIDI controller's "locked" entry (1 while
    // presets leave the MIDI set-up alone); null for any other name.
    [[nodiscard]] DataModel::TIConstCaptureValue<double>*
    CreateConstParam(const char* name) override;

private:
    const DataModel::IConstObjectInfo& midiControllerInfo;
    IAudioPluginStateModel* const& stateModel;
};

} // namespace Mirren::Audio::Plugin
