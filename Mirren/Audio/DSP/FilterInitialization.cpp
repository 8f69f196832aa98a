// Initialisation followed by a complete push of the input values and a reset.
#include "Mirren/Audio/DSP/FilterInitialization.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterProperties.h"

#include <algorithm>
#include <type_traits>

namespace Mirren::Audio::DSP
{

namespace
{

void FlagEverything(CFilterProperties& properties)
{
    for (int kind = 0; kind < kInputKindsCount; ++kind)
    {
        IDirtyFlags& flags = properties.GetDirty(kind);
        for (int index = 0; index < flags.GetCount(); ++index)
            flags.GetAt(index).SetDirty();
    }
}

// Entries the target has and the source holds; a missing or empty source entry leaves the
// target's.
template<class T>
void CopyEntries(const Containers::IConstValueVector<T>& source, IValueVector<T>& target)
{
    const int count = std::min(source.GetCount(), target.GetCount());
    for (int index = 0; index < count; ++index)
    {
        const T value = source.GetAt(index);
        if constexpr (std::is_pointer_v<T>)
        {
            if (value == nullptr)
                continue;
        }
        target.SetAt(index, value);
    }
}

} // namespace

void PushInputsAndReset(IFilter& filter, const IConstFilterProperties& currentInputs)
{
    // A set sized for the filter and filled from the caller's, so that an entry the caller's
    // set lacks keeps the filter's default rather than leaving the filter without it.
    CFilterProperties complete;
    complete.InitializeFrom(filter);
    CopyEntries(currentInputs.GetParamsValues(), complete.GetParamsValues());
    CopyEntries(currentInputs.GetStringsValues(), complete.GetStringsValues());
    CopyEntries(currentInputs.GetCurvesValues(), complete.GetCurvesValues());
    CopyEntries(currentInputs.GetSurfacesValues(), complete.GetSurfacesValues());
    CopyEntries(currentInputs.GetCustomPropertiesValues(), complete.GetCustomPropertiesValues());
    FlagEverything(complete);
    filter.UpdateInputs(complete);
    filter.Reset();
}

void InitializeFilter(IFilter& filter, double sampleRate, const CFilterInitConfig& config,
                      const IConstFilterProperties* currentInputs)
{
    filter.Initialize(sampleRate, config);
    if (currentInputs != nullptr)
    {
        PushInputsAndReset(filter, *currentInputs);
        return;
    }
    CFilterProperties defaults;
    defaults.InitializeFrom(filter);
    filter.UpdateInputs(defaults);
    filter.Reset();
}

} // namespace Mirren::Audio::DSP
