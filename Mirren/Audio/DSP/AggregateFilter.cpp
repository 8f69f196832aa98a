// The aggregate filter as one filter: its sub-filters, their initialisation, the forwarding of
// input values through the items' mappers and the collection of the sub-filters' outputs.
#include "Mirren/Audio/DSP/AggregateFilter.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{
namespace
{

using CItems = std::vector<std::unique_ptr<CAggregateFilter::CFilterItem>>;

// One common pointer type for the description getters of IFilter, so that FindPartner can loop
// over those it is given.
template<class I>
using InfosGetter = const Containers::IConstVector<I>& (IFilter::*)() const;

// The copy's partner of a description collection of the source: its own collection, or the
// same collection of the cloned sub-filter; any other collection is returned unchanged.
template<class I, class... Getters>
[[nodiscard]] const Containers::IConstVector<I>* FindPartner(
    const Containers::IConstVector<I>* collection, const Containers::IConstVector<I>& sourceOwn,
    const Containers::IConstVector<I>& copyOwn, const CItems& sourceItems,
    const CItems& copyItems, Getters... getters)
{
    // Collections are matched by address, not by content: two sub-filters may describe equal
    // parameters and still need different partners.
    if (collection == &sourceOwn)
        return &copyOwn;
    // Source and copy items correspond by index, because the copy constructor clones them in
    // order.
    const size_t count = std::min(sourceItems.size(), copyItems.size());
    for (size_t index = 0; index < count; ++index)
    {
        const IFilter* source = sourceItems[index]->GetFilter();
        const IFilter* copy = copyItems[index]->GetFilter();
        if (source == nullptr || copy == nullptr)
            continue;
        // The getters are tried in turn on each pair, and the one that matches on the source is
        // called on the copy, so an output collection is replaced by an output collection.
        for (InfosGetter<I> getter : {static_cast<InfosGetter<I>>(getters)...})
        {
            if (collection == &(source->*getter)())
                return &(copy->*getter)();
        }
    }
    return collection;
}

[[nodiscard]] int32_t GetKindCount(const IFilter& filter, int kind)
{
    // Every kind without a case of its own is counted as custom properties.
    switch (kind)
    {
    case kInputKindParams: return filter.GetInputParamsInfo().GetCount();
    case kInputKindStrings: return filter.GetInputStringsInfo().GetCount();
    case kInputKindCurves: return filter.GetInputCurvesInfo().GetCount();
    case kInputKindSurfaces: return filter.GetInputSurfacesInfo().GetCount();
    default: return filter.GetInputCustomPropertiesInfo().GetCount();
    }
}

[[nodiscard]] bool IsInside(int32_t index, int count) noexcept
{
    // Also refuses the -1 that marks an output without a source sub-filter, so mapped indexes can
    // be passed in unchecked.
    return index >= 0 && index < count;
}

} // namespace

CAggregateFilter::CAggregateFilter(int32_t expectedFilterCount)
    : productInfo(nullptr, nullptr, nullptr, nullptr, nullptr, 13)
{
    // A negative expectation is raised to 0 first; converted directly to size_t it would ask for
    // an enormous reservation.
    items.reserve(static_cast<size_t>(std::max(expectedFilterCount, 0)));
}

// Copies settings, mappings and values, then clones the items and redirects what still refers to
// the source. The copy starts with a sample rate of 0 and no output produced, so it has to be
// initialised before it processes.
CAggregateFilter::CAggregateFilter(const CAggregateFilter& other)
    : IFilter(other), outputProduced(false), branchInputScratch(other.branchInputScratch),
      inputScratch(other.inputScratch), stateFlag(other.stateFlag),
      bypassFadeTimeMs(other.bypassFadeTimeMs), ownParams(other.ownParams),
      ownStrings(other.ownStrings), ownCurves(other.ownCurves), ownSurfaces(other.ownSurfaces),
      ownCustomProperties(other.ownCustomProperties), processInfo(other.processInfo),
      processInfoFollowsFilters(other.processInfoFollowsFilters),
      selectedConfiguration(other.selectedConfiguration), productInfo(other.productInfo),
      inputParams(other.inputParams), inputStrings(other.inputStrings),
      inputCurves(other.inputCurves), inputSurfaces(other.inputSurfaces),
      inputCustomProperties(other.inputCustomProperties), outputParams(other.outputParams),
      outputParamSources(other.outputParamSources), secondOutputParams(other.secondOutputParams),
      secondOutputParamSources(other.secondOutputParamSources),
      outputStrings(other.outputStrings), outputStringSources(other.outputStringSources),
      outputCurves(other.outputCurves), outputCurveSources(other.outputCurveSources),
      outputSurfaces(other.outputSurfaces), outputSurfaceSources(other.outputSurfaceSources),
      outputCustomProperties(other.outputCustomProperties),
      outputCustomPropertySources(other.outputCustomPropertySources),
      secondOutputParamValues(other.secondOutputParamValues),
      outputParamValues(other.outputParamValues), outputStringValues(other.outputStringValues),
      outputCurveValues(other.outputCurveValues), outputSurfaceValues(other.outputSurfaceValues),
      outputCustomPropertyValues(other.outputCustomPropertyValues),
      outputStringsDirty(other.outputStringsDirty), outputCurvesDirty(other.outputCurvesDirty),
      outputSurfacesDirty(other.outputSurfacesDirty),
      outputCustomPropertiesDirty(other.outputCustomPropertiesDirty),
      inputChannels(other.inputChannels), outputChannels(other.outputChannels),
      layoutInputs(other.layoutInputs), layoutOutputs(other.layoutOutputs), sampleRate(0.0)
{
    items.reserve(other.items.capacity());
    for (const std::unique_ptr<CFilterItem>& item : other.items)
        items.push_back(std::make_unique<CFilterItem>(*item));
    // The runs must exist before RepointCopy, whose last step finds the sub-filters through
    // GetFilter and therefore through itemRuns. CopyItemRuns is called directly, so
    // OnItemRunsRefreshed does not run during copying.
    CopyItemRuns();
    RepointCopy(other);
}

// The items go last, so every sub-filter outlives the entries that refer to it.
CAggregateFilter::~CAggregateFilter() = default;

// After the memberwise copy, mapped descriptions and output objects still refer to the source and
// its sub-filters. This exchanges them for the partners in the copy, which requires the items to
// be cloned already.
void CAggregateFilter::RepointCopy(const CAggregateFilter& other)
{
    using namespace DataModel::Objects;
    const auto& sourceItems = other.items;
    inputParams.Repoint([&](const auto* collection) {
        return FindPartner<IConstParamInfo>(collection, other.ownParams, ownParams, sourceItems,
                                            items, &IFilter::GetInputParamsInfo);
    });
    // An output parameter may be mapped from either output group of a sub-filter, so both groups
    // are searched, for both of the aggregate's own groups.
    const auto outputParamPartner = [&](const auto* collection) {
        return FindPartner<IConstParamInfo>(collection, other.ownParams, ownParams, sourceItems,
                                            items, &IFilter::GetOutputParamsInfo,
                                            &IFilter::GetSecondOutputParamsInfo);
    };
    outputParams.Repoint(outputParamPartner);
    secondOutputParams.Repoint(outputParamPartner);
    // One lookup serves input and output strings alike: an address identifies a single collection,
    // so searching both getters cannot confuse the two.
    const auto stringPartner = [&](const auto* collection) {
        return FindPartner<IConstStringInfo>(collection, other.ownStrings, ownStrings,
                                             sourceItems, items, &IFilter::GetInputStringsInfo,
                                             &IFilter::GetOutputStringsInfo);
    };
    inputStrings.Repoint(stringPartner);
    outputStrings.Repoint(stringPartner);
    outputCurves.Repoint([&](const auto* collection) {
        return FindPartner<IConstCurveInfo>(collection, other.ownCurves, ownCurves, sourceItems,
                                            items, &IFilter::GetOutputCurvesInfo);
    });
    outputSurfaces.Repoint([&](const auto* collection) {
        return FindPartner<IConstSurfaceInfo>(collection, other.ownSurfaces, ownSurfaces,
                                              sourceItems, items, &IFilter::GetOutputSurfacesInfo);
    });
    const auto customPartner = [&](const auto* collection) {
        return FindPartner<IConstCustomPropertyInfo>(
            collection, other.ownCustomProperties, ownCustomProperties, sourceItems, items,
            &IFilter::GetInputCustomPropertiesInfo, &IFilter::GetOutputCustomPropertiesInfo);
    };
    inputCustomProperties.Repoint(customPartner);
    outputCustomProperties.Repoint(customPartner);
    // An own curve may have been set to an object of the source's owner: the copy starts from
    // its own description's default instead.
    for (size_t index = 0; index < outputCurveSources.size(); ++index)
    {
        // A negative item marks an output owned by the aggregate itself. Entries with a sub-filter
        // are left to the collection below.
        if (outputCurveSources[index].item < 0)
            outputCurveValues.SetStored(static_cast<int32_t>(index),
                                        &outputCurves.GetAt(static_cast<int>(index)).GetDefault());
    }
    // Replaces the copied object pointers with those of the cloned sub-filters. With false the
    // clones keep their dirty flags, so the next UpdateOutputObjects can still report their
    // changes.
    CollectOutputObjects(false);
}

// Appends the filter and answers its index, or -1 for null, in which case nothing changes. The
// index is what GetFilter and the item of a mapped output refer to.
int32_t CAggregateFilter::AddFilter(IFilter* filter, bool takeOwnership)
{
    if (filter == nullptr)
        return -1;
    auto item = std::make_unique<CFilterItem>();
    item->SetFilter(filter, takeOwnership);
    items.push_back(std::move(item));
    // Needed after every change of items: GetFilter reads the runs and would not find the new
    // filter otherwise.
    RefreshItemRuns();
    SizeScratchFor(*filter);
    // Holds until SetProcessInfo supplies a fixed layout.
    if (processInfoFollowsFilters)
        WidenProcessInfo(*filter);
    return static_cast<int32_t>(items.size()) - 1;
}

// The sub-filters share one set of scratch inputs, so each kind has to be as large as the largest
// sub-filter needs. Counts only grow: after filters with 4, 7 and 2 parameters the count is 7.
void CAggregateFilter::SizeScratchFor(const IFilter& filter)
{
    for (int kind = 0; kind < kInputKindsCount; ++kind)
    {
        const int32_t count =
            std::max(inputScratch.GetDirty(kind).GetCount(), GetKindCount(filter, kind));
        inputScratch.SetKindCount(kind, count, true);
        branchInputScratch.GetCurrentSet().SetKindCount(kind, count, true);
        // The branch scratch has a current and a next set, and both follow the same count.
        branchInputScratch.GetNextSet().SetKindCount(kind, count, true);
    }
}

// Inputs and outputs are widened independently, each to the larger of the present count and that
// of the filter: 2 in and 2 out with a filter of 1 in and 6 out gives 2 in and 6 out. A filter
// without process info changes nothing.
void CAggregateFilter::WidenProcessInfo(const IFilter& filter)
{
    const IProcessInfo* info = filter.GetProcessInfo();
    if (info == nullptr)
        return;
    CInputInfos& inputs = processInfo.GetInputsInfo();
    inputs.SetCount(std::max(inputs.GetCount(), info->GetInputsInfo().GetCount()), false);
    COutputInfos& outputs = processInfo.GetOutputsInfo();
    outputs.SetCount(std::max(outputs.GetCount(), info->GetOutputsInfo().GetCount()), false);
}

IFilter* CAggregateFilter::GetFilter(int32_t index) const
{
    // Null for any index outside the runs. The output collection relies on this to skip own
    // outputs, whose item is -1.
    if (!IsInside(index, static_cast<int>(itemRuns.size())))
        return nullptr;
    return itemRuns[static_cast<size_t>(index)].filter;
}

// The hook comes after the copy, so whatever it reads from the runs is already up to date.
void CAggregateFilter::RefreshItemRuns()
{
    CopyItemRuns();
    OnItemRunsRefreshed();
}

void CAggregateFilter::CopyItemRuns()
{
    // The runs are a flat copy of what is needed per item. Their pointers own nothing: items keeps
    // the filters and bypass managers alive, so the runs are stale as soon as an item is added or
    // changed.
    itemRuns.resize(items.size());
    for (size_t index = 0; index < items.size(); ++index)
    {
        const CFilterItem& item = *items[index];
        CItemRun& run = itemRuns[index];
        run.filter = item.GetFilter();
        run.bypassManager = item.bypassManager.get();
        run.layoutInputs = item.layoutInputs;
        run.layoutOutputs = item.layoutOutputs;
        run.outputChannels = item.outputChannels;
    }
}

bool CAggregateFilter::CItemRun::ProcessSilence(const CProcessContext& context) const noexcept
{
    if (filter == nullptr)
        return false;
    // Where there is a bypass manager, it answers instead of the filter and the filter is not
    // called from here.
    if (bypassManager != nullptr)
        return bypassManager->ProcessSilence(context);
    return filter->ProcessSilence(context);
}

CAggregateFilter::CFilterItem* CAggregateFilter::GetItemWithFilter(int32_t index)
{
    if (!IsInside(index, static_cast<int>(items.size())))
        return nullptr;
    CFilterItem& item = *items[static_cast<size_t>(index)];
    // An item may exist without a filter; callers get null for it just as for a bad index.
    return item.GetFilter() != nullptr ? &item : nullptr;
}

void CAggregateFilter::SetProductInfo(const IConstFilterProductInfo* info)
{
    productInfo.CopyFrom(info);
}

void CAggregateFilter::SetProcessInfo(const IProcessInfo& info)
{
    processInfo = CProcessInfo(info);
    // From here on the given layout is authoritative, and AddFilter no longer widens it.
    processInfoFollowsFilters = false;
}

const IIOConfiguration* CAggregateFilter::GetIOConfiguration() const noexcept
{
    const IProcessInfo* info = GetProcessInfo();
    if (info == nullptr)
        return nullptr;
    // Depends on selectedConfiguration, which Initialize sets before it calls this.
    return &GetIOConfigurationAt(*info, selectedConfiguration);
}

// Completes config in three steps that build on each other: open channel counts are filled from
// the aggregate, the item's own mapping may change them, and the result selects the sub-filter's
// configuration. Without an item or filter, config is left as it came.
void CAggregateFilter::ConfigureSubFilter(CFilterInitConfig& config, int32_t index)
{
    CFilterItem* item = GetItemWithFilter(index);
    if (item == nullptr)
        return;
    if (const IIOConfiguration* own = GetIOConfiguration())
    {
        // A negative count means "not specified"; a count of 0 or more from the caller is kept.
        if (config.inputChannels < 0)
            config.inputChannels = own->GetInputsInfo().GetCount();
        if (config.outputChannels < 0)
            config.outputChannels = own->GetOutputsInfo().GetCount();
    }
    const IProcessInfo* layout = item->GetFilter()->GetProcessInfo();
    // With no layout to choose from, the channel counts filled in above remain and no
    // configuration is selected.
    if (layout == nullptr)
        return;
    if (item->initConfig != nullptr)
    {
        const CAudioInitRequest request{sampleRate, config.maxBlockSize, config.inputChannels,
                                        config.outputChannels, 0, 0};
        // The answer starts as a copy of the request, so values the mapping does not touch come
        // back as they were requested.
        CAudioInitRequest answer = request;
        item->initConfig->MapChannels(answer, *layout, request);
        config.maxBlockSize = answer.maxBlockSize;
        config.inputChannels = answer.inputChannels;
        config.outputChannels = answer.outputChannels;
    }
    // Has to follow the mapping, because the choice is made with the final channel counts.
    SelectBestIOConfiguration(*layout, config);
}

// Settles the aggregate's own rate and channels first, then initialises the sub-filters in order,
// then prepares the scratch storage, and last sends the defaults, which need everything before
// them.
void CAggregateFilter::Initialize(double newSampleRate, const CFilterInitConfig& config)
{
    sampleRate = newSampleRate;
    // Stored before the calls below: GetIOConfiguration reads the selection, and
    // ConfigureSubFilter puts sampleRate into its request.
    selectedConfiguration = config.selectedConfiguration;
    const IIOConfiguration* own = GetIOConfiguration();
    GetFilterChannels(this, layoutInputs, layoutOutputs);
    // An explicit count wins, otherwise the selected configuration decides. With neither, the
    // negative value stays: -1 in config and no configuration gives -1.
    inputChannels = config.inputChannels >= 0 || own == nullptr
                        ? config.inputChannels
                        : own->GetInputsInfo().GetCount();
    outputChannels = config.outputChannels >= 0 || own == nullptr
                         ? config.outputChannels
                         : own->GetOutputsInfo().GetCount();
    for (size_t index = 0; index < items.size(); ++index)
    {
        CFilterItem& item = *items[index];
        item.forceDirty = true;
        IFilter* filter = item.GetFilter();
        if (filter == nullptr)
            continue;
        CFilterInitConfig subConfig = config;
        // The selected index refers to the aggregate's configurations and says nothing about those
        // of a sub-filter, so the selection restarts for each one.
        subConfig.selectedConfiguration = -1;
        ConfigureSubFilter(subConfig, static_cast<int32_t>(index));
        filter->Initialize(sampleRate, subConfig);
        if (item.bypassManager != nullptr)
        {
            item.bypassManager->SetIdleWhileBypassed(item.idleWhileBypassed);
            // The manager is attached after the filter's own initialisation and receives the block
            // size of the aggregate, not the one a mapping may have put into subConfig.
            item.bypassManager->Initialize(filter, sampleRate, config.maxBlockSize);
            item.bypassManager->SetFadeTime(bypassFadeTimeMs);
        }
        // Read after the filter was initialised, so the layout reflects the configuration it was
        // given.
        GetFilterChannels(filter, item.layoutInputs, item.layoutOutputs);
        const IIOConfiguration* layout = filter->GetIOConfiguration();
        item.inputChannels = subConfig.inputChannels >= 0 || layout == nullptr
                                 ? subConfig.inputChannels
                                 : layout->GetInputsInfo().GetCount();
        item.outputChannels = subConfig.outputChannels >= 0 || layout == nullptr
                                  ? subConfig.outputChannels
                                  : layout->GetOutputsInfo().GetCount();
    }
    // The loop has just changed the channel counts in the items, and the runs hold copies of them.
    RefreshItemRuns();
    // Every block's ramps then map into storage that exists: no allocation on the audio thread.
    const int32_t listSize = std::max(config.changeListSize, 1);
    const int paramsCapacity = inputScratch.GetParamsValues().GetCapacity();
    for (int kind = 0; kind < kInputKindsCount; ++kind)
    {
        CFilterPropertiesVariations::CVariations& list =
            branchInputScratch.GetVariationsList(kind);
        // The list is filled to its full size once and emptied again below. At least one entry is
        // prepared, even for a changeListSize of 0.
        list.SetCount(listSize, false);
        if (kind == kInputKindParams)
        {
            // Parameter entries carry values of their own, so each is sized for the widest
            // sub-filter; the other kinds need only the list itself.
            for (int order = 0; order < listSize; ++order)
                list.GetVector()[order].SetCount(paramsCapacity, false);
        }
        list.SetCount(0, false);
    }
    if (config.applyDefaults)
    {
        CFilterProperties defaults;
        // The defaults are taken from the aggregate's own input descriptions and travel the same
        // way as later changes, through each item's mapping to its sub-filter.
        defaults.InitializeFrom(*this);
        UpdateInputs(defaults);
    }
}

// Only the sub-filters are released from their initialised state. Items, mappings and the
// aggregate's own settings stay, so Initialize can be called again.
void CAggregateFilter::Uninitialize()
{
    for (const std::unique_ptr<CFilterItem>& item : items)
    {
        if (IFilter* filter = item->GetFilter())
            filter->Uninitialize();
    }
}

// Offers the changed inputs to each item in order. The items share inputScratch, so each one maps,
// forwards and releases before the next begins.
void CAggregateFilter::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    if (!HasChanges(inputs))
        return;
    for (const std::unique_ptr<CFilterItem>& item : items)
    {
        IFilter* filter = item->GetFilter();
        if (filter == nullptr)
            continue;
        // A sub-filter is called only when its mapping reports something for it.
        if (item->MapInputs(inputs, inputScratch))
            filter->UpdateInputs(inputScratch);
        // Runs even when nothing was forwarded, so that values mapped for one sub-filter cannot
        // show up in the next one's inputs.
        inputScratch.ReleaseValues();
    }
    // The hook comes last and finds the sub-filters already updated; it is skipped when the inputs
    // hold no changes.
    OnInputsUpdated(inputs);
}

bool CAggregateFilter::IsProcessingRequired(const CProcessContext& context) noexcept
{
    // Audio input alone settles the answer, without asking a sub-filter.
    if (context.inputs != nullptr)
        return true;
    // Output already produced is enough as well. Otherwise the sub-filters are asked in order up
    // to the first that needs processing, and with none the answer is false.
    bool required = outputProduced;
    for (size_t index = 0; !required && index < items.size(); ++index)
    {
        if (IFilter* filter = items[index]->GetFilter())
            required = filter->IsProcessingRequired(context);
    }
    return required;
}

// Stands in for processing when a block is skipped: parameter changes still reach the sub-filters,
// and the outputs are cleared so that they do not keep old samples.
void CAggregateFilter::SleepThroughBlock(const CProcessContext& context) noexcept
{
    if (context.inputChanges != nullptr)
    {
        // Both states of the block are applied, the next one second, so the sub-filters end up
        // with the values valid at the end of the block.
        UpdateInputs(context.inputChanges->GetCurrent());
        UpdateInputs(context.inputChanges->GetNext());
    }
    if (context.outputs != nullptr)
        ClearAudioStreams(*context.outputs, context.samplesCount);
}

int32_t CAggregateFilter::GetWidestChannelCount() const
{
    int32_t inputs = 0;
    int32_t outputs = 0;
    GetFilterChannels(this, inputs, outputs);
    // The aggregate's own layout counts too, so the result covers its streams as well as those
    // between sub-filters: 2 in and 2 out around a filter with 6 outputs gives 6.
    int32_t widest = std::max(inputs, outputs);
    for (int32_t index = 0; index < GetFiltersCount(); ++index)
    {
        GetFilterChannels(GetFilter(index), inputs, outputs);
        widest = std::max({widest, inputs, outputs});
    }
    return widest;
}

void CAggregateFilter::Reset() noexcept
{
    for (const std::unique_ptr<CFilterItem>& item : items)
    {
        if (IFilter* filter = item->GetFilter())
            filter->Reset();
        // A fade belongs to the manager rather than to the filter, so resetting the filter alone
        // would leave it under way.
        if (item->bypassManager != nullptr)
            item->bypassManager->ResetFade();
    }
}

bool CAggregateFilter::HasBypassSpillover() const noexcept
{
    for (const std::unique_ptr<CFilterItem>& item : items)
    {
        if (item->bypassManager != nullptr)
        {
            // The manager's answer replaces the filter's: when it says no, the filter is not asked
            // and the search moves on to the next item.
            if (item->bypassManager->HasBypassSpillover())
                return true;
        }
        else if (item->GetFilter() != nullptr && item->GetFilter()->HasBypassSpillover())
            return true;
    }
    return false;
}

bool CAggregateFilter::HasLiveLatency() const noexcept
{
    for (const std::unique_ptr<CFilterItem>& item : items)
    {
        // Asked of the filter itself, even where the item has a bypass manager.
        if (item->GetFilter() != nullptr && item->GetFilter()->HasLiveLatency())
            return true;
    }
    return false;
}

bool CAggregateFilter::BypassesMIDI() const noexcept
{
    for (const std::unique_ptr<CFilterItem>& item : items)
    {
        if (item->GetFilter() != nullptr && !item->GetFilter()->BypassesMIDI())
            return false;
    }
    // True only if no sub-filter objects; an aggregate without filters therefore bypasses MIDI.
    return true;
}

void CAggregateFilter::DispatchOutputUpdate() noexcept
{
    // The runs hold the sub-filters in the items' order (see GetFilter): the item records
    // themselves are not read.
    for (const CItemRun& run : itemRuns)
    {
        // All sub-filters update first, so the copying below reads their values of this round.
        if (run.filter != nullptr)
            run.filter->DispatchOutputUpdate();
    }
    const auto copyGroup = [this](const std::vector<MappedFilterItem>& sources,
                                  CDynamicParamsValues& values, auto getValues) {
        // The shorter of the two lists sets the limit, so neither is read or written past its end.
        const int count = std::min(static_cast<int>(sources.size()), values.GetCount());
        for (int index = 0; index < count; ++index)
        {
            // Own outputs ({-1, -1}) hold what their owner wrote.
            const MappedFilterItem& source = sources[static_cast<size_t>(index)];
            const IFilter* filter = GetFilter(source.item);
            if (filter == nullptr)
                continue;
            // An output of the second group may still be fed from a sub-filter's first group, and
            // the flag decides which values are read. A source with item 1 and output 3 at
            // position 0 copies value 3 of sub-filter 1 into value 0 here.
            const IConstOutputParamsValues& subValues =
                source.isFromFirstGroup ? filter->GetOutputParamsValues() : (filter->*getValues)();
            // A mapped output the sub-filter does not have leaves the previous value in place.
            if (IsInside(source.output, subValues.GetCount()))
                values.SetAt(index, subValues.GetAt(source.output));
        }
    };
    copyGroup(outputParamSources, outputParamValues, &IFilter::GetOutputParamsValues);
    copyGroup(secondOutputParamSources, secondOutputParamValues,
              &IFilter::GetSecondOutputParamsValues);
}

void CAggregateFilter::UpdateOutputObjects()
{
    for (const std::unique_ptr<CFilterItem>& item : items)
    {
        if (IFilter* filter = item->GetFilter())
            filter->UpdateOutputObjects();
    }
    // Has to follow the loop: the sub-filters may exchange objects or set dirty flags while
    // updating.
    CollectOutputObjects(true);
}

// Moves a dirty mark from a sub-filter's output to the aggregate's, clearing it at the source so
// that one change is passed on once. A clean source leaves an existing mark on the aggregate
// alone, so it stays until its reader clears it.
void CAggregateFilter::TakeDirty(IOutputDirtyFlags& subFilterFlags, int32_t output,
                                 CDirtyFlags& flags, int32_t index)
{
    if (!IsInside(output, subFilterFlags.GetCount()))
        return;
    Core::IDirty& flag = subFilterFlags.GetAt(output);
    if (!flag.IsDirty())
        return;
    flags.GetAt(index).SetDirty();
    flag.ClearDirty();
}

// Refreshes the aggregate's output objects from the mapped sub-filters. Entries without a filter
// or with an output out of range keep what they hold. takeDirty decides whether change marks move
// along or stay with the sub-filters.
void CAggregateFilter::CollectOutputObjects(bool takeDirty)
{
    const auto collect = [this, takeDirty](const std::vector<MappedFilterItem>& sources,
                                           auto& values, CDirtyFlags& flags, auto getValues,
                                           auto getDirty) {
        for (size_t index = 0; index < sources.size(); ++index)
        {
            const MappedFilterItem& source = sources[index];
            IFilter* filter = GetFilter(source.item);
            if (filter == nullptr)
                continue;
            const auto& subValues = (filter->*getValues)();
            if (!IsInside(source.output, subValues.GetCount()))
                continue;
            const int32_t position = static_cast<int32_t>(index);
            // Some value collections answer a pointer and others a reference. Both end up as an
            // address for SetStored, and the choice is made at compile time because only one
            // branch would compile for a given collection.
            if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(subValues.GetAt(0))>>)
                values.SetStored(position, subValues.GetAt(source.output));
            else
                values.SetStored(position, &subValues.GetAt(source.output));
            if (takeDirty)
                TakeDirty((filter->*getDirty)(), source.output, flags, position);
        }
    };
    collect(outputStringSources, outputStringValues, outputStringsDirty,
            &IFilter::GetOutputStringsValues, &IFilter::GetOutputStringsDirty);
    collect(outputCurveSources, outputCurveValues, outputCurvesDirty,
            &IFilter::GetOutputCurvesValues, &IFilter::GetOutputCurvesDirty);
    collect(outputSurfaceSources, outputSurfaceValues, outputSurfacesDirty,
            &IFilter::GetOutputSurfacesValues, &IFilter::GetOutputSurfacesDirty);
    collect(outputCustomPropertySources, outputCustomPropertyValues, outputCustomPropertiesDirty,
            &IFilter::GetOutputCustomPropertiesValues, &IFilter::GetOutputCustomPropertiesDirty);
}

void CAggregateFilter::SetOutputParamValue(int32_t index, double value) noexcept
{
    // An index outside the group is ignored without notice. The setter is useful for own outputs:
    // a value mapped from a sub-filter is overwritten by the next DispatchOutputUpdate.
    if (IsInside(index, outputParamValues.GetCount()))
        outputParamValues.SetAt(index, value);
}

void CAggregateFilter::SetSecondOutputParamValue(int32_t index, double value) noexcept
{
    if (IsInside(index, secondOutputParamValues.GetCount()))
        secondOutputParamValues.SetAt(index, value);
}

void CAggregateFilter::SetOutputCurve(int32_t index, const Math::IFunction& curve) noexcept
{
    if (!IsInside(index, outputCurveValues.GetCount()))
        return;
    // The curve is handed over by address, so the caller has to keep it alive while it is set. For
    // the same reason RepointCopy does not let a copy go on using it.
    outputCurveValues.SetStored(index, &curve);
    // Marked on every call, even when the same curve is set again, so a curve changed in place can
    // be announced by setting it once more.
    outputCurvesDirty.GetAt(index).SetDirty();
}

} // namespace Mirren::Audio::DSP
