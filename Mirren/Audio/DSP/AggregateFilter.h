// The base of every filter made of other filters: an ordered list of sub-filters that presents
// itself as one filter, publishing the sub-filter inputs and outputs its builder chooses (and
// inputs and outputs of its own) and forwarding input values to each sub-filter through mappers.
#pragma once

#include "Mirren/Audio/DSP/BorrowedValues.h"
#include "Mirren/Audio/DSP/DescriptionMapper.h"
#include "Mirren/Audio/DSP/DynamicParamsValues.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Runtime
{
class IClonableNamedObjectsFactory;
}

namespace Mirren::Audio::DSP
{

class IAudioInitConfig;

// Decides from the switch parameter's value whether the sub-filter runs (true) or is bypassed.
// Called on the audio thread: it must not block.
using BypassPredicate = bool (*)(double value);

// Built once, in the deriving class's constructor: AddFilter for each sub-filter, each followed
// by its mappings and switch; published indexes are then fixed for the object's life. Every
// building operation that returns an int32 returns the new aggregate index, or -1 when it
// refuses and changes nothing. Sub-filters are kept at stable addresses, so adding one never
// disturbs what earlier mappings refer to. Driven by one thread at a time (IFilter's rules);
// nothing is locked. The deriving class supplies Clone, GetTailLength, GetLatency, Process and
// ProcessSilence.
class CAggregateFilter : public virtual IFilter
{
public:
    // One sub-filter with its mappers and switch (AggregateFilterItem.h).
    class CFilterItem;
    // Feeds one sub-filter parameter: the sub-filter receives the aggregate's parameter source
    // times factor plus offset, or offset alone when source is -1.
    struct CFilterParamMapper
    {
        int32_t source = -1;
        double factor = 1.0;
        double offset = 0.0;
        // The sub-filter's default, which a mapped value that is not a number or is infinite
        // becomes: such a value would reach the sub-filter's audio.
        double fallback = 0.0;
        // Factor or offset changed since the last forwarding: the parameter is reported once.
        bool changed = false;
    };

    // Feeds one sub-filter string from the aggregate's string source (-1: the item's own value).
    struct CFilterStringMapper
    {
        int32_t source = -1;
    };

    // Which sub-filter output an aggregate output shows; item -1 (and output -1) for an output of
    // the aggregate's own, which no sub-filter overwrites.
    struct MappedFilterItem
    {
        int32_t item = -1;
        int32_t output = -1;
        // A second-group output that shows the sub-filter's first-group output.
        bool isFromFirstGroup = false;
    };

    using IMetadata = Runtime::IClonableNamedObjectsFactory;

    // Room for expectedFilterCount sub-filters (a hint: more may be added).
    explicit CAggregateFilter(int32_t expectedFilterCount);
    // Not RT. A deep copy: clones of every sub-filter, and every description and output value
    // of the copy refers to the copy or its sub-filters. The copy must be initialised before it
    // processes.
    CAggregateFilter(const CAggregateFilter& other);
    CAggregateFilter& operator=(const CAggregateFilter&) = delete;
    ~CAggregateFilter() override;

    // Building. filter must not be null (-1 otherwise); with takeOwnership the aggregate
    // deletes it. Publishes nothing: the mappings do.
    int32_t AddFilter(IFilter* filter, bool takeOwnership = true);
    // Null for an index outside the items.
    [[nodiscard]] IFilter* GetFilter(int32_t index) const;
    [[nodiscard]] int32_t GetFiltersCount() const { return static_cast<int32_t>(items.size()); }

    // Own virtual operations.
    virtual void SetProductInfo(const IConstFilterProductInfo* info);
    // From then on AddFilter no longer widens the process info.
    virtual void SetProcessInfo(const IProcessInfo& info);
    // Not RT: completes the record handed to sub-filter index at initialisation.
    virtual void ConfigureSubFilter(CFilterInitConfig& config, int32_t index);
    // RT: at the end of every UpdateInputs that had changes.
    virtual void OnInputsUpdated(const IConstFilterProperties&) noexcept {}

    // Mappings: publishing sub-filter inputs and outputs (prefix and suffix may be null).
    int32_t AddLastFilterMappings(const char* prefix, const char* suffix);
    int32_t AddLastFilterParamsMappings(const char* prefix, const char* suffix,
                                        const IMetadata* metadata);
    int32_t AddLastFilterStringsMappings(const char* prefix, const char* suffix);
    int32_t AddLastFilterCustomPropertiesMappings(const char* prefix, const char* suffix);
    int32_t AddLastFilterOutputParamsMappings(const char* prefix, const char* suffix);
    int32_t AddLastFilterSecondOutputParamsMappings(const char* prefix, const char* suffix);
    int32_t AddLastFilterOutputStringsMappings(const char* prefix, const char* suffix);
    int32_t AddLastFilterOutputCurvesMappings(const char* prefix, const char* suffix);
    int32_t AddLastFilterOutputSurfacesMappings(const char* prefix, const char* suffix);
    int32_t AddLastFilterOutputCustomPropertiesMappings(const char* prefix, const char* suffix);
    // One input; under a copy of description when given, else the sub-filter's own description.
    int32_t AddLastFilterParamMapping(int32_t input,
                                      const DataModel::Objects::IConstParamInfo* description);
    int32_t AddLastFilterParamMapping(int32_t input, const char* prefix, const char* suffix,
                                      const IMetadata* metadata);
    int32_t AddFilterParamMapping(int32_t item, int32_t input,
                                  const DataModel::Objects::IConstParamInfo* description);
    int32_t AddFilterParamMapping(int32_t item, int32_t input, const char* prefix,
                                  const char* suffix, const IMetadata* metadata);
    int32_t AddLastFilterStringMapping(int32_t input,
                                       const DataModel::Objects::IConstStringInfo* description);
    int32_t AddLastFilterCustomPropertyMapping(
        int32_t input, const DataModel::Objects::IConstCustomPropertyInfo* description);
    int32_t AddFilterCustomPropertyMapping(
        int32_t item, int32_t input,
        const DataModel::Objects::IConstCustomPropertyInfo* description);
    // One output of the last item.
    int32_t AddLastFilterOutputParamMapping(
        int32_t output, const DataModel::Objects::IConstParamInfo* description);
    int32_t AddLastFilterSecondOutputParamMapping(
        int32_t output, const DataModel::Objects::IConstParamInfo* description);
    int32_t AddLastFilterOutputStringMapping(
        int32_t output, const DataModel::Objects::IConstStringInfo* description);
    int32_t AddLastFilterOutputCurveMapping(
        int32_t output, const DataModel::Objects::IConstCurveInfo* description);
    int32_t AddLastFilterOutputSurfaceMapping(
        int32_t output, const DataModel::Objects::IConstSurfaceInfo* description);
    int32_t AddLastFilterOutputCustomPropertyMapping(
        int32_t output, const DataModel::Objects::IConstCustomPropertyInfo* description);
    // A first-group output of sub-filter item, published in the aggregate's second group (under
    // a copy of description when given): a nested filter's read-out kept out of the host's list.
    int32_t
    AddFilterOutputParamAsSecondMapping(int32_t item, int32_t output,
                                        const DataModel::Objects::IConstParamInfo* description);
    // Inputs and outputs of the aggregate's own (copies of description, which must not be null).
    int32_t AddParam(const DataModel::Objects::IConstParamInfo* description);
    int32_t AddString(const DataModel::Objects::IConstStringInfo* description);
    int32_t AddCustomProperty(const DataModel::Objects::IConstCustomPropertyInfo* description);
    int32_t AddOutputParam(const DataModel::Objects::IConstParamInfo* description);
    int32_t AddSecondOutputParam(const DataModel::Objects::IConstParamInfo* description);
    int32_t AddOutputCurve(const DataModel::Objects::IConstCurveInfo* description);
    // Direct mapper settings.
    int32_t SetLastFilterParamValue(int32_t input, double value);
    int32_t SetLastFilterParamMapping(int32_t input, int32_t source, double factor, double offset);
    int32_t SetFilterParamFactorAndOffset(int32_t item, int32_t input, double factor,
                                          double offset);
    int32_t SetLastFilterStringMapping(int32_t input, int32_t source);
    // The mapper feeding input of sub-filter item; null for an index outside them.
    [[nodiscard]] const CFilterParamMapper* GetFilterParamMapper(int32_t item,
                                                                 int32_t input) const;
    // Switches.
    int32_t AddLastFilterBypassParam(const char* name, bool defaultOn, const IMetadata* metadata);
    void SetLastFilterBypassParam(int32_t param, BypassPredicate predicate);
    // The last item's sub-filter keeps nothing from a bypassed block and adds nothing to it (see
    // CFilterBypassManagerBase::SetIdleWhileBypassed); false when the item has no switch.
    bool SetLastFilterIdleWhileBypassed();
    void SetLastFilterInitConfig(const IAudioInitConfig* config);
    void ReserveMappings(int32_t count);

    // IFilter.
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override
    {
        return &productInfo;
    }
    void Initialize(double newSampleRate, const CFilterInitConfig& config) override;
    void Uninitialize() override;
    [[nodiscard]] const IConstParamInfos& GetInputParamsInfo() const override
    {
        return inputParams;
    }
    [[nodiscard]] const IConstStringInfos& GetInputStringsInfo() const override
    {
        return inputStrings;
    }
    [[nodiscard]] const IConstCurveInfos& GetInputCurvesInfo() const override
    {
        return inputCurves;
    }
    [[nodiscard]] const IConstSurfaceInfos& GetInputSurfacesInfo() const override
    {
        return inputSurfaces;
    }
    [[nodiscard]] const IConstCustomPropertyInfos& GetInputCustomPropertiesInfo() const override
    {
        return inputCustomProperties;
    }
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] const IIOConfiguration* GetIOConfiguration() const noexcept override;
    [[nodiscard]] bool IsProcessingRequired(const CProcessContext& context) noexcept override;
    void Reset() noexcept override;
    [[nodiscard]] bool IgnoresBypass(const CProcessContext&) noexcept override { return false; }
    void SetStateFlag(bool bypassed) noexcept override { stateFlag = bypassed; }
    [[nodiscard]] bool HasBypassSpillover() const noexcept override;
    // RT: true when some sub-filter's latency is live.
    [[nodiscard]] bool HasLiveLatency() const noexcept override;
    [[nodiscard]] bool BypassesMIDI() const noexcept override;
    [[nodiscard]] Serialization::ISerializable* GetInternalState() override { return nullptr; }
    void UpdateInternalState() noexcept override {}
    void ApplyInternalState() noexcept override {}
    [[nodiscard]] IOutputDataSync* GetOutputDataSync() noexcept override { return nullptr; }
    void DispatchOutputUpdate() noexcept override;
    void UpdateOutputObjects() override;
    [[nodiscard]] const IConstParamInfos& GetOutputParamsInfo() const override
    {
        return outputParams;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetOutputParamsValues() const override
    {
        return outputParamValues;
    }
    [[nodiscard]] const IConstParamInfos& GetSecondOutputParamsInfo() const override
    {
        return secondOutputParams;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return secondOutputParamValues;
    }
    [[nodiscard]] const IConstStringInfos& GetOutputStringsInfo() const override
    {
        return outputStrings;
    }
    [[nodiscard]] const IConstOutputStringsValues& GetOutputStringsValues() const override
    {
        return outputStringValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputStringsDirty() override { return outputStringsDirty; }
    [[nodiscard]] const IConstCurveInfos& GetOutputCurvesInfo() const override
    {
        return outputCurves;
    }
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return outputCurveValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return outputCurvesDirty; }
    [[nodiscard]] const IConstSurfaceInfos& GetOutputSurfacesInfo() const override
    {
        return outputSurfaces;
    }
    [[nodiscard]] const IConstOutputSurfacesValues& GetOutputSurfacesValues() const override
    {
        return outputSurfaceValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputSurfacesDirty() override
    {
        return outputSurfacesDirty;
    }
    [[nodiscard]] const IConstCustomPropertyInfos& GetOutputCustomPropertiesInfo() const override
    {
        return outputCustomProperties;
    }
    [[nodiscard]] const IConstOutputCustomPropertiesValues&
    GetOutputCustomPropertiesValues() const override
    {
        return outputCustomPropertyValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCustomPropertiesDirty() override
    {
        return outputCustomPropertiesDirty;
    }
    [[nodiscard]] void* GetExtraObject() override { return nullptr; }
    [[nodiscard]] int32_t GetExtraIndex() override { return -1; }

    [[nodiscard]] double GetSampleRate() const noexcept { return sampleRate; }
    [[nodiscard]] bool GetStateFlag() const noexcept { return stateFlag; }
    [[nodiscard]] double GetBypassFadeTime() const noexcept { return bypassFadeTimeMs; }
    // Not RT: applies at the next Initialize.
    void SetBypassFadeTime(double fadeTimeMs) { bypassFadeTimeMs = fadeTimeMs; }

protected:
    using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

    [[nodiscard]] CFilterItem& GetItem(int32_t index) { return *items[static_cast<size_t>(index)]; }
    [[nodiscard]] const CFilterItem& GetItem(int32_t index) const
    {
        return *items[static_cast<size_t>(index)];
    }
    // What a block reads of each item, side by side in item order, so that the walk over the
    // items reads one short array instead of each item's own record (which the block would
    // otherwise fetch from memory item by item). Kept in step with the items by every change to
    // them, all before processing starts.
    struct CItemRun
    {
        IFilter* filter = nullptr;
        CFilterBypassManager* bypassManager = nullptr;
        int32_t layoutInputs = 0;
        int32_t layoutOutputs = 0;
        int32_t outputChannels = 0;

        // RT: as the item's own Process and ProcessSilence (CFilterItem), from this copy of
        // its record. Process is inline: every walk over the items calls it once per
        // sub-filter and block.
        void Process(const CProcessContext& context) const noexcept
        {
            if (filter == nullptr)
                return;
            if (bypassManager != nullptr)
                bypassManager->Process(context);
            else
                filter->Process(context);
        }
        [[nodiscard]] bool ProcessSilence(const CProcessContext& context) const noexcept;
    };
    [[nodiscard]] const CItemRun& GetItemRun(int32_t index) const noexcept
    {
        return itemRuns[static_cast<size_t>(index)];
    }
    // Not RT: the item runs were copied again from the items (a sub-filter or switch added, an
    // Initialize); a deriving class that keeps copies of them takes the new ones here. Not
    // called while the aggregate itself is being copied.
    virtual void OnItemRunsRefreshed() {}
    // RT: one block of item index, through its bypass manager when it has one.
    void ProcessItemRun(int32_t index, const CProcessContext& context) noexcept
    {
        itemRuns[static_cast<size_t>(index)].Process(context);
    }
    // RT: the value of an own first-group output parameter (index from AddOutputParam).
    void SetOutputParamValue(int32_t index, double value) noexcept;
    // RT: the value of an own second output parameter (index from AddSecondOutputParam).
    void SetSecondOutputParamValue(int32_t index, double value) noexcept;
    // RT: the curve an own output curve shows (index from AddOutputCurve; borrowed, kept alive
    // by the caller); flags the output.
    void SetOutputCurve(int32_t index, const Math::IFunction& curve) noexcept;
    // RT: a silent block that needs no processing: the inputs still follow its changes, so that
    // waking starts from them, and the outputs are cleared.
    void SleepThroughBlock(const CProcessContext& context) noexcept;
    // The most channels on either side of the aggregate or any sub-filter, as configured: the
    // width every per-channel view of a block must hold.
    [[nodiscard]] int32_t GetWidestChannelCount() const;
    // RT: the aggregate's own selected layout as the last Initialize read it.
    void GetOwnLayoutChannels(int32_t& inputs, int32_t& outputs) const noexcept
    {
        inputs = layoutInputs;
        outputs = layoutOutputs;
    }

private:
    // What every block reads of the aggregate comes first, in the cache line of the object's
    // virtual table pointer, which every call through the interface reads: the items, their
    // runs and whether the last block produced output. The input scratch (1 KB) follows.
    std::vector<std::unique_ptr<CFilterItem>> items;
    std::vector<CItemRun> itemRuns;

protected:
    // The last block produced output; kept by the processing classes.
    bool outputProduced = false;
    // Per block: the input changes of one sub-filter at a time.
    CFilterPropertiesVariations branchInputScratch;

private:
    [[nodiscard]] CFilterItem* GetLastItem();
    [[nodiscard]] CFilterItem* GetItemWithFilter(int32_t index);
    void SizeScratchFor(const IFilter& filter);
    void WidenProcessInfo(const IFilter& filter);
    void RepointCopy(const CAggregateFilter& other);
    // Points the output values at the sub-filters' current objects; with takeDirty also moves
    // their dirty flags over to the aggregate's.
    void CollectOutputObjects(bool takeDirty);
    int32_t MapParam(CFilterItem& item, int32_t input,
                     const DataModel::Objects::IConstParamInfo* description);
    int32_t MapParamPrefixed(CFilterItem& item, int32_t input, const char* prefix,
                             const char* suffix, const IMetadata* metadata);
    int32_t MapString(CFilterItem& item, int32_t input,
                      const DataModel::Objects::IConstStringInfo* description);
    int32_t MapCustomProperty(CFilterItem& item, int32_t input,
                              const DataModel::Objects::IConstCustomPropertyInfo* description);
    // The last item when it holds a sub-filter, with its index; null otherwise.
    [[nodiscard]] CFilterItem* GetLastItemWithFilter(int32_t& index);
    // Flags output index of a kind when the sub-filter had flagged its own (which is cleared).
    static void TakeDirty(IOutputDirtyFlags& subFilterFlags, int32_t output, CDirtyFlags& flags,
                          int32_t index);

    // Not RT: copies what a block reads of every item into itemRuns, and tells the deriving
    // class.
    void RefreshItemRuns();
    // Not RT: the copy alone.
    void CopyItemRuns();

    CFilterProperties inputScratch;
    bool stateFlag = false;
    double bypassFadeTimeMs = 20.0;
    CParamInfos ownParams;
    CStringInfos ownStrings;
    CCurveInfos ownCurves;
    CSurfaceInfos ownSurfaces;
    CCustomPropertyInfos ownCustomProperties;
    CProcessInfo processInfo;
    bool processInfoFollowsFilters = true;
    int32_t selectedConfiguration = -1;
    CFilterProductInfo productInfo;
    TDescriptionMapper<DataModel::Objects::IConstParamInfo> inputParams;
    TDescriptionMapper<DataModel::Objects::IConstStringInfo> inputStrings;
    TDescriptionMapper<DataModel::Objects::IConstCurveInfo> inputCurves;
    TDescriptionMapper<DataModel::Objects::IConstSurfaceInfo> inputSurfaces;
    TDescriptionMapper<DataModel::Objects::IConstCustomPropertyInfo> inputCustomProperties;
    // Every output of every kind has a source; own outputs have {-1, -1}.
    TDescriptionMapper<DataModel::Objects::IConstParamInfo> outputParams;
    std::vector<MappedFilterItem> outputParamSources;
    TDescriptionMapper<DataModel::Objects::IConstParamInfo> secondOutputParams;
    std::vector<MappedFilterItem> secondOutputParamSources;
    TDescriptionMapper<DataModel::Objects::IConstStringInfo> outputStrings;
    std::vector<MappedFilterItem> outputStringSources;
    TDescriptionMapper<DataModel::Objects::IConstCurveInfo> outputCurves;
    std::vector<MappedFilterItem> outputCurveSources;
    TDescriptionMapper<DataModel::Objects::IConstSurfaceInfo> outputSurfaces;
    std::vector<MappedFilterItem> outputSurfaceSources;
    TDescriptionMapper<DataModel::Objects::IConstCustomPropertyInfo> outputCustomProperties;
    std::vector<MappedFilterItem> outputCustomPropertySources;
    CDynamicParamsValues secondOutputParamValues;
    CDynamicParamsValues outputParamValues;
    TBorrowedValues<const char*> outputStringValues;
    TBorrowedValues<const Math::IFunction&> outputCurveValues;
    TBorrowedValues<const Math::IBinaryFunction&> outputSurfaceValues;
    TBorrowedValues<const DataModel::Objects::IDynamicPropertyValue&> outputCustomPropertyValues;
    CDirtyFlags outputStringsDirty;
    CDirtyFlags outputCurvesDirty;
    CDirtyFlags outputSurfacesDirty;
    CDirtyFlags outputCustomPropertiesDirty;
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    int32_t layoutInputs = 0;
    int32_t layoutOutputs = 0;
    double sampleRate = 0.0;
};

} // namespace Mirren::Audio::DSP

// The item record, which needs the aggregate's nested types.
#include "Mirren/Audio/DSP/AggregateFilterItem.h"
