// One sub-filter of an aggregate filter: the mappers that feed its inputs from the aggregate's,
// its own values for the inputs nothing feeds, and the optional switch that bypasses it.
#pragma once

#include "Mirren/Audio/DSP/AggregateFilter.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Core/Ownership.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP
{

class IFilter;
class IAudioInitConfig;
class IConstFilterPropertiesVariations;
class CFilterBypassManager;
class CFilterPropertiesVariations;
struct CProcessContext;

// Owned by its aggregate, which builds it (SetFilter and the mapping operations) before the
// first Initialize and afterwards only reads the mappers. The processing operations run on the
// thread that processes the aggregate (for a parallel branch, the branch's worker).
class CAggregateFilter::CFilterItem
{
public:
    CFilterItem();
    // Not RT. A copy that owns a clone of other's sub-filter and a bypass manager of its own
    // (unbound until the aggregate initialises it, so it never reaches other's sub-filter).
    CFilterItem(const CFilterItem& other);
    CFilterItem& operator=(const CFilterItem&) = delete;
    // Deletes the bypass manager, then the sub-filter when the item owns it.
    ~CFilterItem();

    // Not RT. Attaches filter (not null): every mapper is reset to feed nothing, each parameter
    // being held at its description's default, and the item's values take the defaults of the
    // sub-filter's inputs, flagged. The previous sub-filter is deleted when owned and different.
    void SetFilter(IFilter* newFilter, bool owned);
    [[nodiscard]] IFilter* GetFilter() const noexcept { return filter.GetObject(); }
    [[nodiscard]] bool OwnsFilter() const noexcept { return filter.IsOwned(); }

    // RT once target holds at least as many entries of each kind as the sub-filter has inputs:
    // writes into target what the sub-filter must receive from the aggregate's inputs and
    // evaluates the bypass switch; true when any input is flagged. Clears force dirty and the
    // mappers' changed flags.
    bool MapInputs(const IConstFilterProperties& inputs, CFilterProperties& target) noexcept;
    // RT once target is sized for the block's variations: both sets as MapInputs, and the
    // parameter increments scaled by the mappers' factors (the other kinds' lists emptied); true
    // when either set is flagged, some parameter ramps or the changes are a state's, whose mark
    // target then carries on. A state's switch is read from the next set only, and set as
    // CFilterBypassManagerBase::SetBypassForState sets it.
    bool MapInputChanges(const IConstFilterPropertiesVariations& changes,
                         CFilterPropertiesVariations& target) noexcept;
    // RT: one block of the sub-filter, through the bypass manager when there is one.
    void Process(const CProcessContext& context) noexcept;
    // RT: one silent block likewise; true when output was computed (false without a
    // sub-filter).
    bool ProcessSilence(const CProcessContext& context) noexcept;

    // Index of the aggregate parameter that switches the sub-filter on and off; -1 for none.
    int32_t bypassParam = -1;
    std::unique_ptr<CFilterBypassManager> bypassManager;
    std::vector<CFilterParamMapper> paramMappers;
    // Per sub-filter input custom property: the aggregate's custom property that feeds it, or -1.
    std::vector<int32_t> customPropertyMap;
    std::vector<CFilterStringMapper> stringMappers;
    // The next forwarding reports every input that no mapper feeds as changed.
    bool forceDirty = true;
    // Result of the last evaluation of the switch (written, never read by the aggregate).
    bool bypassed = false;
    // Null: the sub-filter runs while the switch reads 0.5 or more.
    BypassPredicate bypassPredicate = nullptr;
    // Handed to the bypass manager at each Initialize (CFilterBypassManagerBase::
    // SetIdleWhileBypassed).
    bool idleWhileBypassed = false;
    // Adjusts the sub-filter's initialisation record; borrowed, may be null.
    const IAudioInitConfig* initConfig = nullptr;
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    // The sub-filter's selected layout, read when it is attached and after each Initialize:
    // the audio thread reads these instead of asking the sub-filter every block.
    int32_t layoutInputs = 0;
    int32_t layoutOutputs = 0;
    // What the sub-filter receives for the inputs no mapper feeds.
    CFilterProperties values;

private:
    // What an evaluation of the bypass switch does with the manager.
    enum class ESwitchUse
    {
        kFollow,
        kSkip,
        kState,
    };

    bool MapInputsWith(const IConstFilterProperties& inputs, CFilterProperties& target,
                       ESwitchUse use) noexcept;
    void MapParams(const IConstFilterProperties& inputs, CFilterProperties& target,
                   bool& anyDirty) noexcept;
    void MapBypassSwitch(const IConstFilterProperties& inputs, ESwitchUse use) noexcept;

    Core::TOwnership<IFilter> filter;
};

} // namespace Mirren::Audio::DSP
