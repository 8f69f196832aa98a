// The internals' thread-safe values at run time: input changes handed to the core, core outputs
// copied for other threads, and the release of replaced input values. The audio thread only
// tries the group locks, so a reader or writer holding one costs it a skipped step, never a
// wait.
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/MIDIControllerConversions.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Core/Array.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyDelayLoadHandler.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Mirren::Audio::Plugin
{

namespace
{

// One output kind's flagged values, copied inside the outputs lock so that the copies can be
// handed to their readers' values, and their listeners notified, after it is released.
template<class Factories, class Values>
class TStagedOutputs
{
public:
    using Factory = typename Factories::Factory;
    using Value = typename Factory::Value;
    using Traits = Detail::TMTCaptureFactoryValue<Value>;
    using Copy = decltype(Traits::CreateCopy(std::declval<Value>()));

    TStagedOutputs() = default;
    TStagedOutputs(const TStagedOutputs&) = delete;
    TStagedOutputs& operator=(const TStagedOutputs&) = delete;
    ~TStagedOutputs()
    {
        for (auto& entry : entries)
            Traits::Delete(entry.second);
    }

    // Inside the outputs lock: copies every flagged value and clears its flag.
    void Stage(const Values& values, DSP::IOutputDirtyFlags& flags, int count)
    {
        for (int index = 0; index < count && index < flags.GetCount(); ++index)
        {
            Core::IDirty& flag = flags.GetAt(index);
            if (!flag.IsDirty())
                continue;
            flag.ClearDirty();
            entries.emplace_back(index, Traits::CreateCopy(values.GetAt(index)));
        }
    }

    // Outside the lock: each copy goes to its value, whose listeners run on this thread.
    void Publish(Factories& factories)
    {
        for (auto& [index, copy] : entries)
        {
            if constexpr (std::is_pointer_v<Value>)
                factories.GetFactory(index).SetValue(copy);
            else
                factories.GetFactory(index).SetValue(Traits::AsValue(copy));
        }
    }

private:
    std::vector<std::pair<int, Copy>> entries;
};

template<class Factories>
void PurgeAll(Factories& factories)
{
    for (int index = 0; index < factories.GetCount(); ++index)
        factories.GetFactory(index).PurgeReleased();
}

} // namespace

template<class Factories, class Values>
bool CAudioPluginInternalsBase::CollectKind(Factories& factories, Values& values, int kind) noexcept
{
    static_assert(kInputKinds == DSP::kInputKindsCount);
    // Read before the flags: a change counted later is looked for at the next block.
    const uint64_t seen = factories.GetChangeCount();
    if (inputsComplete && isKindCompared[kind] && seen == comparedChanges[kind])
        return false;
    comparedChanges[kind] = seen;
    isKindCompared[kind] = true;
    DSP::IDirtyFlags& flags = propertiesVariations->GetNextSet().GetDirty(kind);
    bool flagged = false;
    for (int index = 0; index < factories.GetCount(); ++index)
    {
        auto& factory = factories.GetFactory(index);
        if (!factory.HasChanged())
            continue;
        // The factory keeps a reference of its own to every value it replaced until a purge
        // off this thread, so the set never drops the last one here.
        const auto snapshot = factory.TakeSnapshot();
        values.SetAt(index, snapshot.GetItem());
        flags.GetAt(index).SetDirty();
        flagged = true;
    }
    return flagged;
}

bool CAudioPluginInternalsBase::CollectParams(DSP::CFilterProperties& next) noexcept
{
    const Containers::IConstValueVector<double>* source = inputParams.load();
    if (source == nullptr)
        return false;
    // Both sets hold what the last comparison took (a commit copies the changes into the other
    // set), so while no value moved there is nothing to compare; read before the values, so
    // that a change made during the comparison is compared again at the next block.
    const std::atomic<uint64_t>* revision = inputParamsRevision.load();
    const uint64_t seen = revision != nullptr ? revision->load(std::memory_order_acquire) : 0;
    if (revision != nullptr && inputsComplete && isRevisionCompared && seen == comparedRevision)
        return false;
    comparedRevision = seen;
    isRevisionCompared = revision != nullptr;
    DSP::IValueVector<double>& values = next.GetParamsValues();
    DSP::IDirtyFlags& flags = next.GetDirty(DSP::kInputKindParams);
    // The plug-in's parameter 0 is "Bypass", which the core does not have.
    const int count = std::min(values.GetCount(), source->GetCount() - 1);
    bool flagged = false;
    for (int index = 0; index < count; ++index)
    {
        const double value = source->GetAt(index + 1);
        if (value == values.GetAt(index))
            continue;
        values.SetAt(index, value);
        flags.GetAt(index).SetDirty();
        flagged = true;
    }
    return flagged;
}

DSP::CFilterProperties* CAudioPluginInternalsBase::CollectInputChanges() noexcept
{
    DSP::CFilterProperties& next = propertiesVariations->GetNextSet();
    bool flagged = CollectParams(next);
    flagged =
        CollectKind(*inputStrings, next.GetStringsValues(), DSP::kInputKindStrings) || flagged;
    flagged = CollectKind(*inputCurves, next.GetCurvesValues(), DSP::kInputKindCurves) || flagged;
    flagged =
        CollectKind(*inputSurfaces, next.GetSurfacesValues(), DSP::kInputKindSurfaces) || flagged;
    flagged = CollectKind(*inputCustomProperties, next.GetCustomPropertiesValues(),
                          DSP::kInputKindCustomProperties) ||
              flagged;
    // Flags that a collection without a commit left (an idle tick's) are found by the scan
    // below; once a scan found none and nothing was flagged since, there is none to find.
    if (!flagged && inputsComplete && isNextClean)
        return nullptr;
    bool changed = false;
    for (int kind = 0; kind < DSP::kInputKindsCount; ++kind)
    {
        DSP::IDirtyFlags& flags = next.GetDirty(kind);
        for (int index = 0; index < flags.GetCount(); ++index)
        {
            // Until the core has had every input once, each one counts as changed.
            if (!inputsComplete)
                flags.GetAt(index).SetDirty();
            changed = changed || flags.GetAt(index).IsDirty();
        }
    }
    isNextClean = !changed;
    return changed ? &next : nullptr;
}

bool CAudioPluginInternalsBase::TryCollectInputChanges() noexcept
{
    // A writer holding the lock is changing several values as one; taking some of them now
    // would hand the core half of the change.
    if (!inputsLock.TryLock())
        return false;
    static_cast<void>(CollectInputChanges());
    inputsLock.Unlock();
    return true;
}

bool CAudioPluginInternalsBase::DispatchOutputUpdate() noexcept
{
    if (core == nullptr || !outputsLock.TryLock())
        return false;
    core->DispatchOutputUpdate();
    outputsLock.Unlock();
    outputUpdatePending.store(true);
    return true;
}

bool CAudioPluginInternalsBase::UpdateOutputs(bool wait)
{
    if (core == nullptr)
        return true;
    if (wait)
        outputsLock.Lock();
    else if (!outputsLock.TryLock())
        return false;
    outputUpdatePending.store(false);
    // The private parameters are read inside the lock too: the audio thread writes the core's
    // values only while holding it.
    const DSP::IConstOutputParamsValues& privateValues = core->GetSecondOutputParamsValues();
    std::vector<double> privateCopies;
    for (int index = 0; index < GetPrivateOutputParamsCount(); ++index)
        privateCopies.push_back(privateValues.GetAt(index));
    TStagedOutputs<Internals::OutputStrings, DSP::IConstOutputStringsValues> strings;
    TStagedOutputs<Internals::OutputCurves, DSP::IConstOutputCurvesValues> curves;
    TStagedOutputs<Internals::OutputSurfaces, DSP::IConstOutputSurfacesValues> surfaces;
    TStagedOutputs<Internals::OutputCustomProperties, DSP::IConstOutputCustomPropertiesValues>
        customProperties;
    const bool hasObjects = outputStrings->GetCount() + outputCurves->GetCount() +
                                outputSurfaces->GetCount() + outputCustomProperties->GetCount() >
                            0;
    if (hasObjects)
    {
        core->UpdateOutputObjects();
        strings.Stage(core->GetOutputStringsValues(), core->GetOutputStringsDirty(),
                      outputStrings->GetCount());
        curves.Stage(core->GetOutputCurvesValues(), core->GetOutputCurvesDirty(),
                     outputCurves->GetCount());
        surfaces.Stage(core->GetOutputSurfacesValues(), core->GetOutputSurfacesDirty(),
                       outputSurfaces->GetCount());
        customProperties.Stage(core->GetOutputCustomPropertiesValues(),
                               core->GetOutputCustomPropertiesDirty(),
                               outputCustomProperties->GetCount());
    }
    outputsLock.Unlock();
    for (std::size_t index = 0; index < privateCopies.size(); ++index)
        privateOutputParams[index]->SetValue(privateCopies[index]);
    strings.Publish(*outputStrings);
    curves.Publish(*outputCurves);
    surfaces.Publish(*outputSurfaces);
    customProperties.Publish(*outputCustomProperties);
    return true;
}

void CAudioPluginInternalsBase::RunInputsHousekeeping()
{
    PurgePlainInputs();
    PurgeCustomProperties();
}

void CAudioPluginInternalsBase::PurgePlainInputs()
{
    PurgeAll(*inputStrings);
    PurgeAll(*inputCurves);
    PurgeAll(*inputSurfaces);
}

void CAudioPluginInternalsBase::PurgeCustomProperties()
{
    PurgeAll(*inputCustomProperties);
}

Internals::CustomPropertyDelayLoadHandler&
CAudioPluginInternalsBase::GetDelayLoadHandler(int index) noexcept
{
    assert(index >= 0 && index < delayLoadHandlers->GetSize());
    return (*delayLoadHandlers)[index];
}

// The copies share the loading of the published values, so a watch through a copy sees the
// published value finish.
void CAudioPluginInternalsBase::WatchDelayLoadedValues()
{
    if (isTornDown)
        return;
    for (int index = 0; index < delayLoadHandlers->GetSize(); ++index)
    {
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> current(
            inputCustomProperties->GetFactory(index).CreateValue());
        (*delayLoadHandlers)[index].Execute(current.get());
    }
}

namespace
{
// The description and the controller setting of parameter index, or nulls when either list
// lacks it.
template<class Settings, class Infos>
std::pair<const DataModel::Objects::IConstParamInfo*, const IMIDICCSetting*>
FindControlledParam(const Settings& settings, const Infos& infos, int index) noexcept
{
    if (index < 0 || index >= std::min(settings.GetCount(), infos.GetCount()))
        return {nullptr, nullptr};
    return {&infos.GetAt(index), &settings.GetAt(index)};
}
} // namespace

double CAudioPluginInternalsBase::CCValueToInputParamValue(int index, int ccValue) noexcept
{
    const auto [info, setting] =
        FindControlledParam(GetMIDIController().GetInputSettings(), GetInputParamsInfo(), index);
    return info != nullptr ? CCValueToParamValue(*info, *setting, ccValue) : 0.0;
}

int CAudioPluginInternalsBase::InputParamValueToCCValue(int index, double value) noexcept
{
    const auto [info, setting] =
        FindControlledParam(GetMIDIController().GetInputSettings(), GetInputParamsInfo(), index);
    return info != nullptr ? ParamValueToCCValue(*info, *setting, value) : 0;
}

int CAudioPluginInternalsBase::OutputParamValueToCCValue(int index, double value) noexcept
{
    const auto [info, setting] =
        FindControlledParam(GetMIDIController().GetOutputSettings(), GetOutputParamsInfo(), index);
    return info != nullptr ? ParamValueToCCValue(*info, *setting, value) : 0;
}

} // namespace Mirren::Audio::Plugin
