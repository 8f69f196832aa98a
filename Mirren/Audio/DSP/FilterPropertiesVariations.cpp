// Per-block ramps between two value sets. The sets swap roles at each commit instead of being
// copied, so a commit touches only the entries that changed.
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Mirren::Audio::DSP
{
namespace
{

// A limit that holds a ramp: positive and finite; anything else means no limit.
[[nodiscard]] double GetLimit(const Containers::IConstValueVector<double>* limits,
                              int index) noexcept
{
    // Limits are optional, as a whole and per parameter: with no list, or one shorter than the
    // parameters, the rest ramp freely. The 0 returned is what ComputeParamsVariations tests for
    // as no limit.
    if (limits == nullptr || index >= limits->GetCount())
        return 0.0;
    const double limit = limits->GetAt(index);
    // A NaN fails the comparison with 0, and infinity is caught by isfinite.
    return limit > 0.0 && std::isfinite(limit) ? limit : 0.0;
}

// Brings the current set level with the next one before their roles are swapped. Entries without a
// flag are not compared or copied, so a value written to the next set without flagging it would
// leave the two sets different.
template<class Values>
void CommitEntries(Values& current, const Values& next, const IConstDirtyFlags& nextFlags)
{
    const int count = std::min({current.GetCount(), next.GetCount(), nextFlags.GetCount()});
    for (int index = 0; index < count; ++index)
    {
        if (nextFlags.GetAt(index).IsDirty())
            current.SetAt(index, next.GetAt(index));
    }
}

} // namespace

CFilterPropertiesVariations::CFilterPropertiesVariations() : current(&first), next(&second)
{
}

// The pointers refer to members of their own object, so the role is copied, not the address: when
// the source's current set is its second, this one's is too. next is derived from current, which
// relies on current being declared before it.
CFilterPropertiesVariations::CFilterPropertiesVariations(const CFilterPropertiesVariations& other)
    : first(other.first), second(other.second),
      current(other.current == &other.first ? &first : &second),
      next(current == &first ? &second : &first), isStateChange(other.isStateChange)
{
    CopyVariations(other);
}

CFilterPropertiesVariations& CFilterPropertiesVariations::operator=(
    const CFilterPropertiesVariations& other)
{
    // CopyVariations raises the count of the target list before it reads the count of the source,
    // so the two must be different objects.
    if (this == &other)
        return *this;
    first = other.first;
    second = other.second;
    current = other.current == &other.first ? &first : &second;
    next = current == &first ? &second : &first;
    CopyVariations(other);
    isStateChange = other.isStateChange;
    return *this;
}

void CFilterPropertiesVariations::CopyVariations(const CFilterPropertiesVariations& other)
{
    // The reserved vectors beyond each list's count are copied too: a copy must be able to
    // ramp on the audio thread as its source could, without allocating.
    for (int kind = 0; kind < kInputKindsCount; ++kind)
    {
        const auto& source = other.variations[kind].GetVector();
        CVariations& list = variations[kind];
        // The count is raised to the capacity so that every reserved vector can be written, then
        // lowered without shrinking. With a capacity of 4 and a count of 1, four vectors are
        // copied and one stays visible.
        list.SetCount(source.GetCapacity(), false);
        for (int index = 0; index < source.GetCapacity(); ++index)
            list.GetVector()[index] = source.GetData()[index];
        list.SetCount(source.GetCount(), false);
    }
}

const IConstVariations& CFilterPropertiesVariations::GetVariations(int kind) const
{
    assert(kind >= 0 && kind < kInputKindsCount);
    return variations[kind];
}

CFilterPropertiesVariations::CVariations& CFilterPropertiesVariations::GetVariationsList(
    int kind) noexcept
{
    assert(kind >= 0 && kind < kInputKindsCount);
    return variations[kind];
}

void CFilterPropertiesVariations::Reserve(const CFilterInputsInfo& inputs, int variationsCount)
{
    first.ResizeFor(inputs);
    second.ResizeFor(inputs);
    const int counts[kInputKindsCount] = {inputs.params.GetCount(), inputs.strings.GetCount(),
                                          inputs.curves.GetCount(), inputs.surfaces.GetCount(),
                                          inputs.customProperties.GetCount()};
    // At least one vector is kept even for a count of 0, since StartVariations always uses vector
    // 0.
    const int reserved = std::max(variationsCount, 1);
    for (int kind = 0; kind < kInputKindsCount; ++kind)
    {
        CVariations& list = variations[kind];
        // The count is raised so that each vector can be sized, then set to 0 with the storage
        // kept. For 3 parameters and a count of 2, two vectors of 3 entries wait for later blocks.
        list.SetCount(reserved, false);
        for (int index = 0; index < reserved; ++index)
            list.GetVector()[index].SetCount(counts[kind], false);
        list.SetCount(0, false);
    }
}

// Both sets start from equal defaults, so nothing is pending and the next set's flags are cleared,
// while the current set still reports every entry as new. Reserve then finds the sets at the right
// size and keeps the defaults.
void CFilterPropertiesVariations::Initialize(const CFilterInputsInfo& inputs,
                                             int variationsCount)
{
    current->InitializeFrom(inputs);
    next->InitializeFrom(inputs);
    next->ClearDirty();
    Reserve(inputs, variationsCount);
}

// The vector is reused from block to block and may still hold old increments, so the caller has to
// write every entry.
CDynamicParamsValues& CFilterPropertiesVariations::StartVariations(int kind, int entriesCount)
{
    CVariations& list = variations[kind];
    list.SetCount(1, false);
    CDynamicParamsValues& increments = list.GetVector()[0];
    increments.SetCount(entriesCount, false);
    return increments;
}

bool CFilterPropertiesVariations::ComputeParamsVariations(
    int blockLength, const Containers::IConstValueVector<double>* rise,
    const Containers::IConstValueVector<double>* fall)
{
    const double length = blockLength > 0 ? static_cast<double>(blockLength) : 0.0;
    // Without a positive length the rate is 0: every increment is 0, no limit applies, and the
    // requested values stay in the next set for Commit to take at once.
    const double rate = length > 0.0 ? 1.0 / length : 0.0;
    CDynamicParamsValues& nextValues = next->GetParamsValues();
    const CDynamicParamsValues& currentValues = current->GetParamsValues();
    const IConstDirtyFlags& flags = next->GetDirty(kInputKindParams);
    const int count = std::min({nextValues.GetCount(), currentValues.GetCount(), flags.GetCount()});
    CDynamicParamsValues& increments = StartVariations(kInputKindParams, count);
    bool anyFlagged = false;
    bool anyRamp = false;
    for (int index = 0; index < count; ++index)
    {
        double increment = 0.0;
        if (flags.GetAt(index).IsDirty())
        {
            anyFlagged = true;
            const double from = currentValues.GetAt(index);
            // Going from 1 to 3 over 4 samples gives 2 * 0.25 = 0.5 per sample.
            increment = (nextValues.GetAt(index) - from) * rate;
            // Only the limit for the direction of the ramp is looked up; the other stays 0, so at
            // most one of the branches below can run.
            const double maximumRise = increment > 0.0 ? GetLimit(rise, index) : 0.0;
            const double maximumFall = increment < 0.0 ? GetLimit(fall, index) : 0.0;
            if (maximumRise != 0.0 && maximumRise < increment)
            {
                increment = maximumRise;
                // In the same example a rise limit of 0.25 holds the end at 1 + 4 * 0.25 = 2. The
                // requested 3 is overwritten, so the value committed is the one the ramp really
                // reaches.
                nextValues.SetAt(index, from + length * maximumRise);
            }
            else if (maximumFall != 0.0 && maximumFall < -increment)
            {
                // Limits are given as positive numbers in both directions, hence the sign change
                // here.
                increment = -maximumFall;
                nextValues.SetAt(index, from - length * maximumFall);
            }
        }
        increments.SetAt(index, increment);
        anyRamp |= increment != 0.0;
    }
    // A flagged parameter whose value did not change keeps the list, filled with 0, although the
    // function then returns false.
    if (!anyFlagged)
        variations[kInputKindParams].SetCount(0, false);
    return anyRamp;
}

// Shared items have no numeric difference to spread, so a flagged entry gets the step of a
// position that runs from 0 to 1 over the block: 0.125 per sample for 8 samples.
void CFilterPropertiesVariations::ComputeSharedVariations(int kind, double rate)
{
    const IConstDirtyFlags& flags = next->GetDirty(kind);
    const int count = flags.GetCount();
    CDynamicParamsValues& increments = StartVariations(kind, count);
    bool anyFlagged = false;
    for (int index = 0; index < count; ++index)
    {
        const bool flagged = flags.GetAt(index).IsDirty();
        increments.SetAt(index, flagged ? rate : 0.0);
        anyFlagged |= flagged;
    }
    if (!anyFlagged)
        variations[kind].SetCount(0, false);
}

// The result speaks for parameters only; a block that changes just a curve returns false, yet has
// a list for curves.
bool CFilterPropertiesVariations::ComputeVariations(
    int blockLength, const Containers::IConstValueVector<double>* maximumRise,
    const Containers::IConstValueVector<double>* maximumFall)
{
    const double rate = blockLength > 0 ? 1.0 / static_cast<double>(blockLength) : 0.0;
    const bool anyRamp = ComputeParamsVariations(blockLength, maximumRise, maximumFall);
    for (int kind = kInputKindStrings; kind < kInputKindsCount; ++kind)
        ComputeSharedVariations(kind, rate);
    return anyRamp;
}

// The copying must come before the swap. If a parameter is 1 in the current set and a flagged 3 in
// the next, the current set first takes the 3; after the swap both hold 3, and the new next set is
// ready for further changes.
void CFilterPropertiesVariations::Commit(bool clearCurrentFlags) noexcept
{
    CommitEntries(current->GetParamsValues(), next->GetParamsValues(),
                  next->GetDirty(kInputKindParams));
    CommitEntries(current->GetStringsValues(), next->GetStringsValues(),
                  next->GetDirty(kInputKindStrings));
    CommitEntries(current->GetCurvesValues(), next->GetCurvesValues(),
                  next->GetDirty(kInputKindCurves));
    CommitEntries(current->GetSurfacesValues(), next->GetSurfacesValues(),
                  next->GetDirty(kInputKindSurfaces));
    CommitEntries(current->GetCustomPropertiesValues(), next->GetCustomPropertiesValues(),
                  next->GetDirty(kInputKindCustomProperties));
    std::swap(current, next);
    // When kept, these flags tell which entries this commit changed.
    if (clearCurrentFlags)
        current->ClearDirty();
    // This was the current set until the swap, and it may still carry flags kept by an earlier
    // commit or by Initialize. Left set, they would pass for changes in the coming block.
    next->ClearDirty();
    for (CVariations& list : variations)
        list.SetCount(0, false);
    isStateChange = false;
}

void CFilterPropertiesVariations::ReleaseValues() noexcept
{
    first.ReleaseValues();
    second.ReleaseValues();
}

// Works back from the end and stops at the first vector with a non-zero increment, so a zero
// vector between others stays. Three vectors of which only the first is non-zero are cut to one;
// if the third is non-zero, all three remain.
void CFilterPropertiesVariations::TrimVariations(int kind) noexcept
{
    assert(kind >= 0 && kind < kInputKindsCount);
    CVariations& list = variations[kind];
    int count = list.GetCount();
    while (count > 0)
    {
        const CDynamicParamsValues& increments = list.GetVector()[count - 1];
        const double* data = increments.GetData();
        // all_of is true for an empty range, so a vector without entries is dropped as well.
        const bool allZero =
            std::all_of(data, data + increments.GetCount(), [](double v) { return v == 0.0; });
        if (!allZero)
            break;
        --count;
    }
    list.SetCount(count, false);
}

} // namespace Mirren::Audio::DSP
