// The input changes of one block: the values in force, the values requested for the end of the
// block, and per-sample increments between them, so that a filter ramps its inputs across the
// block instead of jumping.
#pragma once

#include "Mirren/Audio/DSP/FilterProperties.h"

namespace Mirren::Audio::DSP
{

using IConstVariations = Containers::IConstVector<Containers::IConstValueVector<double>>;

class IConstFilterPropertiesVariations
{
public:
    // The values in force at the start of the block.
    [[nodiscard]] virtual const IConstFilterProperties& GetCurrent() const = 0;
    // The values requested for the end of the block, flagged where they change.
    [[nodiscard]] virtual const IConstFilterProperties& GetNext() const = 0;
    // The increments of one kind: empty when nothing of that kind changes in the block; vector 0
    // holds the per-sample increment of each entry, each further vector the per-sample change of
    // the vector before it.
    [[nodiscard]] virtual const IConstVariations& GetVariations(int kind) const = 0;
    // True when the block's changes bring a whole state (a preset, an undo step, the host's
    // state), or carry on its ramps: a filter's switch that turns it on takes effect at the
    // block's start, and one that turns it off waits for the first block without the mark, so
    // that no ramp of the state is heard through a switch that opens while it runs.
    [[nodiscard]] virtual bool IsStateChange() const = 0;
    virtual ~IConstFilterPropertiesVariations() {}
};

// Per block: the owner writes changed values into the next set and flags them, calls
// ComputeVariations, lets the filter process, then calls Commit. Reserve or Initialize sizes
// everything once per initialisation of the filter, so that the per-block operations only
// change counts within the storage they find. Not locked: one thread at a time.
class CFilterPropertiesVariations : public virtual IConstFilterPropertiesVariations
{
public:
    // A kind's list of increment vectors, each with one entry per input of the kind.
    using CVariations = CoreUtilities::TDynamicCollection<CDynamicParamsValues,
                                                          Containers::IConstValueVector<double>,
                                                          IConstVariations>;

    CFilterPropertiesVariations();
    // Both sets and the variation lists; the copy's current set is its copy of the source's
    // current set.
    CFilterPropertiesVariations(const CFilterPropertiesVariations& other);
    CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations& other);
    ~CFilterPropertiesVariations() override = default;

    [[nodiscard]] const IConstFilterProperties& GetCurrent() const override { return *current; }
    [[nodiscard]] const IConstFilterProperties& GetNext() const override { return *next; }
    [[nodiscard]] const IConstVariations& GetVariations(int kind) const override;
    [[nodiscard]] bool IsStateChange() const override { return isStateChange; }
    // RT: marks the block's changes as a state's (IsStateChange) until the next Commit.
    void SetStateChange(bool isState) noexcept { isStateChange = isState; }

    // The sets for their owner, who writes changes into the next one.
    [[nodiscard]] CFilterProperties& GetCurrentSet() noexcept { return *current; }
    [[nodiscard]] CFilterProperties& GetNextSet() noexcept { return *next; }
    // A kind's list for an owner that hands on the lists it received (kind as in GetVariations).
    [[nodiscard]] CVariations& GetVariationsList(int kind) noexcept;

    // Not RT. Sizes both sets for the inputs and reserves, per kind, variationsCount vectors of
    // one increment per input; every list is then left empty.
    void Reserve(const CFilterInputsInfo& inputs, int variationsCount);
    template<class Filter>
    void Reserve(const Filter& filter, int variationsCount)
    {
        Reserve(GetFilterInputsInfo(filter), variationsCount);
    }
    // Not RT. Both sets take the defaults of the inputs, flagged in the current set only; then
    // as Reserve.
    void Initialize(const CFilterInputsInfo& inputs, int variationsCount);
    template<class Filter>
    void Initialize(const Filter& filter, int variationsCount)
    {
        Initialize(GetFilterInputsInfo(filter), variationsCount);
    }

    // RT after Reserve: one vector of increments per kind that has a flagged entry in the next
    // set; a parameter ramps by (next - current) / blockLength per sample (0 for a block
    // length of 0). Where maximumRise (maximumFall) gives a non-zero limit for a rising
    // (falling) parameter that the ramp exceeds, the ramp is held to the limit and the next
    // value moved to where the limited ramp ends. Texts, curves, surfaces and custom properties
    // get 1 / blockLength for each flagged entry. True when some parameter ramps (an increment
    // other than 0).
    // Limits that are 0, negative or not a number mean no limit. Without Reserve the vectors are
    // allocated here (not RT).
    bool ComputeVariations(int blockLength,
                           const Containers::IConstValueVector<double>* maximumRise = nullptr,
                           const Containers::IConstValueVector<double>* maximumFall = nullptr);
    // RT: the flagged entries of the next set become current, the two sets swap roles, the new
    // next set's flags are cleared (and the new current set's when clearCurrentFlags), every
    // variation list is emptied and the state mark cleared. A shared value replaced here is
    // released; when that was its last reference it is deleted on the calling thread, so owners
    // that must not free on the audio thread keep a reference of their own until they can let
    // it go elsewhere.
    void Commit(bool clearCurrentFlags) noexcept;
    // RT when the items' counts are atomic: releases the shared values of both sets.
    void ReleaseValues() noexcept;
    // RT: drops the trailing vectors of one kind's list whose increments are all 0.
    void TrimVariations(int kind) noexcept;

private:
    void CopyVariations(const CFilterPropertiesVariations& other);
    // Sizes vector 0 of a kind's list for entriesCount entries and makes it the only one.
    CDynamicParamsValues& StartVariations(int kind, int entriesCount);
    // Fills the parameter list; true when some parameter ramps.
    bool ComputeParamsVariations(int blockLength, const Containers::IConstValueVector<double>* rise,
                                 const Containers::IConstValueVector<double>* fall);
    void ComputeSharedVariations(int kind, double rate);

    CFilterProperties first;
    CFilterProperties second;
    CFilterProperties* current;
    CFilterProperties* next;
    CVariations variations[kInputKindsCount];
    bool isStateChange = false;
};

} // namespace Mirren::Audio::DSP
