// The custom property "dsp.state".
#include "Mirren/Audio/Plugin/DSPStateProperty.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/Plugin/DSPStatePropertyValue.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::Plugin
{

CDSPStateProperty::CDSPStateProperty(DSP::IFilter* core, Core::ILock* dspStateLock)
    : core(core), dspStateLock(dspStateLock)
{
    GetWritableInfo().SetName("DSP State");
    CCaptureCustomProperty::SetValue(CDSPStatePropertyValue());
}

const DataModel::Objects::IDynamicPropertyValue& CDSPStateProperty::GetValue() const
{
    const DataModel::Objects::IDynamicPropertyValue& held = CCaptureCustomProperty::GetValue();
    Serialization::ISerializable* const state =
        core != nullptr ? core->GetInternalState() : nullptr;
    if (state == nullptr)
        return held;
    // The held value is the property's own clone: refreshing its document is what reading the
    // property means, so the value is written through although the read is const.
    auto& writable = const_cast<DataModel::Objects::IDynamicPropertyValue&>(held);
    auto* const target = static_cast<Serialization::IWriteDataStream*>(
        writable.GetInterface(CDSPStatePropertyValue::kWriteStreamId));
    if (target != nullptr)
    {
        const DataModel::Detail::CCaptureLockGuard guard(dspStateLock);
        static_cast<void>(state->Serialize(*target));
    }
    return held;
}

void CDSPStateProperty::SetValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    Serialization::ISerializable* const state =
        core != nullptr ? core->GetInternalState() : nullptr;
    if (state != nullptr)
    {
        // The read side of a document reads without changing it; the value stays the caller's.
        auto& readable = const_cast<DataModel::Objects::IDynamicPropertyValue&>(value);
        auto* const source = static_cast<Serialization::IReadDataStream*>(
            readable.GetInterface(CDSPStatePropertyValue::kReadStreamId));
        if (source != nullptr)
        {
            const DataModel::Detail::CCaptureLockGuard guard(dspStateLock);
            static_cast<void>(state->DeSerialize(*source));
        }
    }
    CCaptureCustomProperty::SetValue(value);
}

} // namespace Mirren::Audio::Plugin
