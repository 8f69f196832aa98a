// The aggregate filter through its building operations and its filter interface: what reaches
// each sub-filter, what the aggregate publishes and collects, and what a copy refers to.
#include "Mirren/Audio/DSP/AggregateFilter.h"

#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterChain.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/ConstantFunction.h"

#include "GainTestFilter.h"
#include "ProbeTestFilter.h"
#include "StreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CProbeTestFilter;

// The protected building helpers, reachable for the tests.
class CTestAggregate : public CFilterChain
{
public:
    using CFilterChain::CFilterChain;
    using CAggregateFilter::GetItem;
    using CAggregateFilter::SetOutputCurve;
    using CAggregateFilter::SetSecondOutputParamValue;

    // Counts the hook below, so that a test can tell an update the aggregate took in from one that
    // also reached a sub-filter, which counts its own calls in updateCalls.
    int inputsUpdatedCalls = 0;
    void OnInputsUpdated(const IConstFilterProperties& inputs) noexcept override
    {
        ++inputsUpdatedCalls;
        // The chain's own handling still runs, so the counting leaves the behaviour under test as
        // it is.
        CFilterChain::OnInputsUpdated(inputs);
    }
};

// The aggregate's inputs at their defaults, no flag set.
CFilterProperties MakeInputs(const IFilter& filter)
{
    CFilterProperties inputs;
    inputs.InitializeFrom(filter);
    // Cleared after InitializeFrom, so that the flags a test sets itself are the changes
    // UpdateInputs finds.
    inputs.ClearDirty();
    return inputs;
}

// Writes the value and its flag together, since a mapped input is forwarded by its flag and a bare
// value could go unnoticed. The index counts the aggregate's published parameters, not those of a
// sub-filter.
void SetParam(CFilterProperties& inputs, int index, double value)
{
    inputs.GetParamsValues().SetAt(index, value);
    inputs.GetDirty(kInputKindParams).GetAt(index).SetDirty();
}

// Sets the block size and leaves the other fields at their defaults; a test that needs a channel
// configuration sets selectedConfiguration on the result.
CFilterInitConfig MakeConfig(int32_t maxBlockSize = 64)
{
    CFilterInitConfig config;
    config.maxBlockSize = maxBlockSize;
    return config;
}

// An item without a filter starts with no switch (-1), no manager and forceDirty set. Attaching a
// filter gives it one mapper per input, each with no source and the sub-filter's default as its
// offset, so an unmapped input works out to that default.
TEST(AggregateFilterItemTest, AttachingResetsMappersToTheDefaults)
{
    CAggregateFilter::CFilterItem item;
    EXPECT_EQ(item.bypassParam, -1);
    EXPECT_EQ(item.bypassManager, nullptr);
    EXPECT_TRUE(item.forceDirty);
    EXPECT_FALSE(item.bypassed);
    EXPECT_EQ(item.GetFilter(), nullptr);
    EXPECT_TRUE(item.OwnsFilter());

    // The item owns the filter from SetFilter on, because of the true passed there, so the test
    // does not delete it.
    auto* filter = new CProbeTestFilter(2, 2, {0.5, 2.0, 0.0});
    item.SetFilter(filter, true);
    ASSERT_EQ(item.paramMappers.size(), 3u);
    // The same numbers as the probe's defaults above: each must come back as the offset of its
    // mapper.
    const double offsets[] = {0.5, 2.0, 0.0};
    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(item.paramMappers[index].source, -1);
        EXPECT_EQ(item.paramMappers[index].factor, 1.0);
        EXPECT_EQ(item.paramMappers[index].offset, offsets[index]);
        EXPECT_FALSE(item.paramMappers[index].changed);
    }
    ASSERT_EQ(item.stringMappers.size(), 1u);
    EXPECT_EQ(item.stringMappers[0].source, -1);
    // Attaching the same filter again must not delete it.
    item.SetFilter(filter, true);
    // The count is read through the filter itself, so this would touch freed memory if the second
    // attach had deleted it.
    EXPECT_EQ(item.GetFilter()->GetInputParamsInfo().GetCount(), 3);
}

// Follows four updates: the first after Initialize, one that concerns the aggregate alone, one
// with a mapped change, and one after a second Initialize.
TEST(AggregateFilterTest, ForwardingAfterInitializeSendsUnmappedInputsOnceAndMappedWhenDirty)
{
    CTestAggregate aggregate(2);
    // Three parameters, of which the first gets mapped; 0.5 and 0.25 stay unmapped and must arrive
    // as these defaults.
    auto* first = new CProbeTestFilter(2, 2, {1.0, 0.5, 0.25});
    auto* second = new CProbeTestFilter(2, 2, {1.0});
    aggregate.AddFilter(first);
    ASSERT_EQ(aggregate.AddLastFilterParamMapping(0, nullptr), 0);
    aggregate.AddFilter(second);
    // The second sub-filter hears the same aggregate parameter, scaled: 2v + 1.
    ASSERT_EQ(aggregate.SetLastFilterParamMapping(0, 0, 2.0, 1.0), 0);
    const DataModel::Objects::CParamInfo own(DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0,
                                            "Own");
    // The aggregate's own parameter takes the next free index, 1, and no sub-filter is mapped to
    // it.
    ASSERT_EQ(aggregate.AddParam(&own), 1);
    aggregate.Initialize(48000.0, MakeConfig());

    CFilterProperties inputs = MakeInputs(aggregate);
    // With 0.3 at input 0 the first sub-filter receives 0.3 and the second 2 * 0.3 + 1 = 1.6.
    SetParam(inputs, 0, 0.3);
    aggregate.UpdateInputs(inputs);
    ASSERT_EQ(first->received.size(), 3u);
    EXPECT_DOUBLE_EQ(first->received[0], 0.3);
    EXPECT_DOUBLE_EQ(first->received[1], 0.5);
    EXPECT_DOUBLE_EQ(first->received[2], 0.25);
    // One input was flagged, yet three arrive flagged: the first update after Initialize also
    // delivers the unmapped ones, and the text with them.
    EXPECT_EQ(first->receivedDirty, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(first->textDirty);
    EXPECT_EQ(first->text, "default");
    EXPECT_DOUBLE_EQ(second->received[0], 1.6);

    // Only the aggregate's own parameter changed: no sub-filter hears about it.
    inputs.ClearDirty();
    SetParam(inputs, 1, 0.9);
    aggregate.UpdateInputs(inputs);
    EXPECT_EQ(first->updateCalls, 1);
    EXPECT_EQ(second->updateCalls, 1);
    // The hook ran for both updates while the sub-filters stayed at one call, so a derived
    // aggregate hears of changes to its own parameters.
    EXPECT_EQ(aggregate.inputsUpdatedCalls, 2);

    inputs.ClearDirty();
    // The unmapped inputs were delivered before, so just the mapped one is flagged now; the second
    // sub-filter gets 2 * 0.7 + 1 = 2.4.
    SetParam(inputs, 0, 0.7);
    aggregate.UpdateInputs(inputs);
    EXPECT_EQ(first->receivedDirty, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(first->textDirty);
    EXPECT_DOUBLE_EQ(second->received[0], 2.4);

    // A new initialisation forces the unmapped inputs again.
    aggregate.Initialize(48000.0, MakeConfig());
    inputs.ClearDirty();
    SetParam(inputs, 0, 0.7);
    aggregate.UpdateInputs(inputs);
    EXPECT_EQ(first->receivedDirty, (std::vector<bool>{true, true, true}));
}

// A fresh Initialize alone does not cause a delivery: while no input is flagged, neither the
// sub-filter nor the hook is called.
TEST(AggregateFilterTest, UpdateWithoutChangesForwardsNothing)
{
    CTestAggregate aggregate(1);
    auto* filter = new CProbeTestFilter();
    aggregate.AddFilter(filter);
    aggregate.AddLastFilterParamsMappings(nullptr, nullptr, nullptr);
    aggregate.Initialize(48000.0, MakeConfig());
    const CFilterProperties inputs = MakeInputs(aggregate);
    aggregate.UpdateInputs(inputs);
    EXPECT_EQ(filter->updateCalls, 0);
    EXPECT_EQ(aggregate.inputsUpdatedCalls, 0);
}

// Without a prefix the aggregate publishes the sub-filter's own description object; with one it
// needs another description, whose name is the prefix plus the old name and whose default is kept.
TEST(AggregateFilterTest, DirectMappingShowsTheSubFilterDescriptionAndPrefixesRename)
{
    CTestAggregate aggregate(2);
    auto* first = new Testing::CGainTestFilter();
    auto* second = new Testing::CGainTestFilter();
    aggregate.AddFilter(first);
    aggregate.AddLastFilterMappings(nullptr, nullptr);
    aggregate.AddFilter(second);
    aggregate.AddLastFilterMappings("Makeup ", nullptr);

    const IConstParamInfos& params = aggregate.GetInputParamsInfo();
    ASSERT_EQ(params.GetCount(), 2);
    // Compares addresses, because equal contents would not tell a shared description from a copy.
    EXPECT_EQ(&params.GetAt(0), &first->GetInputParamsInfo().GetAt(0));
    EXPECT_STREQ(params.GetAt(1).GetName(), "Makeup Gain");
    EXPECT_DOUBLE_EQ(params.GetAt(1).GetDefault(), 1.0);
    ASSERT_EQ(aggregate.GetOutputParamsInfo().GetCount(), 2);
    EXPECT_STREQ(aggregate.GetOutputParamsInfo().GetAt(0).GetName(), "Level");
    EXPECT_STREQ(aggregate.GetOutputParamsInfo().GetAt(1).GetName(), "Makeup Level");
}

// A refused call answers -1 and publishes nothing. The first calls fail for want of a sub-filter
// or because the filter is null, the later ones because an index is out of range.
TEST(AggregateFilterTest, MappingsRefuseWhatTheyCannotPublish)
{
    CTestAggregate aggregate(1);
    const DataModel::Objects::CParamInfo own(DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0);
    // The aggregate is still empty here, so there is no last filter to map or to switch.
    EXPECT_EQ(aggregate.AddLastFilterParamMapping(0, &own), -1);
    EXPECT_EQ(aggregate.AddLastFilterBypassParam("On", true, nullptr), -1);
    EXPECT_EQ(aggregate.AddFilter(nullptr), -1);

    aggregate.AddFilter(new Testing::CGainTestFilter());
    // The Gain filter has outputs of no kind but parameters: the last, empty kind answers.
    EXPECT_EQ(aggregate.AddLastFilterMappings(nullptr, nullptr), -1);
    // Taken after the mapping above, whose -1 does not undo the kinds it did publish; the refusals
    // below must leave this count alone.
    const int32_t published = aggregate.GetInputParamsInfo().GetCount();
    // Index 1 is one past the end in each of the calls that follow: the filter has one input
    // parameter and one output parameter, and the aggregate holds one item.
    EXPECT_EQ(aggregate.AddLastFilterParamMapping(1, "x", nullptr, nullptr), -1);
    EXPECT_EQ(aggregate.AddLastFilterParamMapping(1, nullptr), -1);
    EXPECT_EQ(aggregate.AddFilterParamMapping(1, 0, nullptr), -1);
    EXPECT_EQ(aggregate.SetLastFilterParamValue(1, 0.25), -1);
    EXPECT_EQ(aggregate.AddLastFilterOutputParamMapping(1, nullptr), -1);
    EXPECT_EQ(aggregate.GetInputParamsInfo().GetCount(), published);
}

// Covers a fixed value that overrides a published input, and a change of scaling that has to reach
// the sub-filter although the input itself did not move.
TEST(AggregateFilterTest, FixedValuesAndScalingReachTheSubFilter)
{
    CTestAggregate aggregate(1);
    auto* filter = new CProbeTestFilter(2, 2, {1.0, 1.0});
    aggregate.AddFilter(filter);
    aggregate.AddLastFilterParamsMappings(nullptr, nullptr, nullptr);
    // Overrides the mapping made just before: input 0 stays published and takes 0.8 below, but the
    // sub-filter receives 0.25.
    ASSERT_EQ(aggregate.SetLastFilterParamValue(0, 0.25), 0);
    aggregate.Initialize(48000.0, MakeConfig());
    CFilterProperties inputs = MakeInputs(aggregate);
    SetParam(inputs, 0, 0.8);
    SetParam(inputs, 1, 0.5);
    aggregate.UpdateInputs(inputs);
    EXPECT_DOUBLE_EQ(filter->received[0], 0.25);
    EXPECT_TRUE(filter->receivedDirty[0]);

    // The stored scaling reports nothing; a new one reports the input once.
    EXPECT_EQ(aggregate.SetFilterParamFactorAndOffset(0, 1, 1.0, 0.0), 1);
    // The mapper already holds factor 1 and offset 0, so storing them again must not mark it as
    // changed.
    EXPECT_FALSE(aggregate.GetItem(0).paramMappers[1].changed);
    EXPECT_EQ(aggregate.SetFilterParamFactorAndOffset(0, 1, 3.0, 0.0), 1);
    EXPECT_TRUE(aggregate.GetItem(0).paramMappers[1].changed);
    EXPECT_EQ(aggregate.SetFilterParamFactorAndOffset(0, 2, 3.0, 0.0), -1);
    inputs.ClearDirty();
    // Input 1 is left unflagged on purpose. It still holds 0.5, and the new factor alone makes the
    // sub-filter receive it flagged, as 0.5 * 3 = 1.5.
    SetParam(inputs, 0, 0.1);
    aggregate.UpdateInputs(inputs);
    EXPECT_EQ(filter->receivedDirty, (std::vector<bool>{true, true}));
    EXPECT_DOUBLE_EQ(filter->received[1], 1.5);
    inputs.ClearDirty();
    SetParam(inputs, 0, 0.2);
    aggregate.UpdateInputs(inputs);
    // Parameter 0 is flagged along with its input, although its value is fixed. Parameter 1 is
    // not, because the update before has used up the change of its scaling.
    EXPECT_EQ(filter->receivedDirty, (std::vector<bool>{true, false}));
}

// A mapped value that is not a number or is infinite, from the aggregate's input or from a
// scaling, reaches the sub-filter as the sub-filter's default; a finite one as it is.
TEST(AggregateFilterTest, AValueThatIsNotFiniteReachesTheSubFilterAsItsDefault)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        double input;
        double factor;
        // The probe's default is 0.75, which every case but the last must yield; infinity times
        // zero is not a number, so it belongs there too. The finite case gives 0.5 * 2 = 1.0, a
        // value different from the default, so a default applied by mistake would show.
        double expected;
    } kCases[] = {
        {"not a number", kNaN, 1.0, 0.75},
        {"infinite", kInfinity, 1.0, 0.75},
        {"minus infinite", -kInfinity, 1.0, 0.75},
        {"infinite scaling", 0.5, kInfinity, 0.75},
        {"scaled to zero times infinity", kInfinity, 0.0, 0.75},
        {"finite", 0.5, 2.0, 1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no value received in one case can satisfy the next.
        CTestAggregate aggregate(1);
        auto* filter = new CProbeTestFilter(2, 2, {0.75});
        aggregate.AddFilter(filter);
        aggregate.AddLastFilterParamsMappings(nullptr, nullptr, nullptr);
        ASSERT_EQ(aggregate.SetFilterParamFactorAndOffset(0, 0, c.factor, 0.0), 0);
        aggregate.Initialize(48000.0, MakeConfig());
        CFilterProperties inputs = MakeInputs(aggregate);
        SetParam(inputs, 0, c.input);
        aggregate.UpdateInputs(inputs);
        // Not-a-number compares unequal to everything, so one that got through would fail here
        // too.
        EXPECT_EQ(filter->received[0], c.expected);
    }
}

// The values at both ends of a block take factor and offset, 2v + 1, but the step per sample takes
// the factor alone; adding the offset to a step would shift the ramp further with each sample.
TEST(AggregateFilterTest, BlockChangesAreScaledWithoutOffset)
{
    CTestAggregate aggregate(1);
    aggregate.AddFilter(new CProbeTestFilter());
    const DataModel::Objects::CParamInfo own(DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0);
    aggregate.AddParam(&own);
    aggregate.SetLastFilterParamMapping(0, 0, 2.0, 1.0);
    aggregate.Initialize(48000.0, MakeConfig());
    CFilterPropertiesVariations changes;
    changes.Initialize(aggregate, 2);
    changes.Commit(true);
    // The parameter goes from its default 0.0 to 0.5, and the ten samples computed below make that
    // a step of 0.05.
    changes.GetNextSet().GetParamsValues().SetAt(0, 0.5);
    changes.GetNextSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    (void)changes.ComputeVariations(10);

    CFilterPropertiesVariations target;
    ASSERT_TRUE(aggregate.GetItem(0).MapInputChanges(changes, target));
    // The ends map to 2 * 0 + 1 = 1 and 2 * 0.5 + 1 = 2.
    EXPECT_DOUBLE_EQ(target.GetCurrent().GetParamsValues().GetAt(0), 1.0);
    EXPECT_DOUBLE_EQ(target.GetNext().GetParamsValues().GetAt(0), 2.0);
    ASSERT_EQ(target.GetVariations(kInputKindParams).GetCount(), 1);
    // The step is 0.1; ten of them lead from 1 to 2, which agrees with the mapped ends.
    EXPECT_DOUBLE_EQ(target.GetVariations(kInputKindParams).GetAt(0).GetAt(0), 2.0 * 0.05);
}

// Tells whether the sub-filter runs, so the item is bypassed when this is false. The comparison is
// strict: a mode of exactly 2 bypasses.
bool RunsAboveTwo(double value)
{
    return value > 2.0;
}

// Covers both kinds of switch: a boolean parameter the aggregate creates for the item, and an
// existing parameter read through a function.
TEST(AggregateFilterTest, BypassSwitchFollowsItsParameterAtEveryForwarding)
{
    CTestAggregate aggregate(2);
    aggregate.AddFilter(new CProbeTestFilter());
    // With true the parameter means "runs", so its default of 1.0 leaves the sub-filter on.
    const int32_t switchIndex = aggregate.AddLastFilterBypassParam("Enable", true, nullptr);
    ASSERT_EQ(switchIndex, 0);
    // An item takes one switch parameter; a second request is refused.
    EXPECT_EQ(aggregate.AddLastFilterBypassParam("Again", true, nullptr), -1);
    const auto& description = aggregate.GetInputParamsInfo().GetAt(switchIndex);
    EXPECT_STREQ(description.GetName(), "Enable");
    EXPECT_DOUBLE_EQ(description.GetDefault(), 1.0);
    EXPECT_EQ(description.GetType(), DataModel::Objects::kParamTypeBoolean);

    aggregate.AddFilter(new CProbeTestFilter());
    const DataModel::Objects::CParamInfo mode(DataModel::Objects::kParamTypeInteger, 0.0, 5.0,
                                             0.0, "Mode");
    const int32_t modeIndex = aggregate.AddParam(&mode);
    // Ties the second item to a parameter that is already published, so no further one is added
    // for it.
    aggregate.SetLastFilterBypassParam(modeIndex, &RunsAboveTwo);
    aggregate.Initialize(48000.0, MakeConfig());

    // The first sub-filter runs from 0.5 up: 0.49 bypasses it, 0.5 does not, and not-a-number
    // counts as off. The second runs above 2.0, so the modes 2.0 and 0.0 bypass it.
    const struct
    {
        double enable;
        double mode;
        bool firstBypassed;
        bool secondBypassed;
    } kCases[] = {
        {0.49, 3.0, true, false},
        {0.5, 2.0, false, true},
        {1.0, 0.0, false, true},
        {std::numeric_limits<double>::quiet_NaN(), 5.0, true, false},
    };
    CFilterProperties inputs = MakeInputs(aggregate);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.enable);
        inputs.ClearDirty();
        // Written without SetParam, so that the value of Enable changes while its flag stays
        // clear.
        inputs.GetParamsValues().SetAt(switchIndex, c.enable);
        inputs.GetParamsValues().SetAt(modeIndex, c.mode);
        // Only the mode is flagged: every switch is evaluated whether or not it changed.
        inputs.GetDirty(kInputKindParams).GetAt(modeIndex).SetDirty();
        aggregate.UpdateInputs(inputs);
        EXPECT_EQ(aggregate.GetItem(0).bypassed, c.firstBypassed);
        EXPECT_EQ(aggregate.GetItem(1).bypassed, c.secondBypassed);
        // The item's own flag and its bypass manager must agree after the update.
        EXPECT_EQ(aggregate.GetItem(0).bypassManager->IsBypassed(), c.firstBypassed);
    }
}

TEST(AggregateFilterTest, OutputsAreCollectedFromTheSubFilters)
{
    CTestAggregate aggregate(1);
    auto* filter = new CProbeTestFilter();
    // Set and flagged before the filter is attached, so the mapping has to take over a change that
    // is already pending: the flag moves to the aggregate and is cleared on the sub-filter.
    filter->stringValues.SetAt(0, "connected");
    filter->stringDirty.GetAt(0).SetDirty();
    aggregate.AddFilter(filter);
    ASSERT_EQ(aggregate.AddLastFilterMappings(nullptr, nullptr), -1);
    EXPECT_TRUE(aggregate.GetOutputStringsDirty().GetAt(0).IsDirty());
    EXPECT_FALSE(filter->stringDirty.GetAt(0).IsDirty());
    EXPECT_STREQ(aggregate.GetOutputStringsValues().GetAt(0), "connected");

    filter->outputValue.SetAt(0, 0.75);
    filter->secondValue.SetAt(0, 0.125);
    // Brings the numeric outputs of both groups over from the sub-filter.
    aggregate.DispatchOutputUpdate();
    EXPECT_DOUBLE_EQ(aggregate.GetOutputParamsValues().GetAt(0), 0.75);
    EXPECT_DOUBLE_EQ(aggregate.GetSecondOutputParamsValues().GetAt(0), 0.125);

    aggregate.GetOutputStringsDirty().GetAt(0).ClearDirty();
    // Changed without a flag: the aggregate shows the new text but does not announce it, whereas
    // the flagged curve on the next line is announced.
    filter->stringValues.SetAt(0, "lost");
    filter->curveDirty.GetAt(0).SetDirty();
    aggregate.UpdateOutputObjects();
    EXPECT_STREQ(aggregate.GetOutputStringsValues().GetAt(0), "lost");
    EXPECT_FALSE(aggregate.GetOutputStringsDirty().GetAt(0).IsDirty());
    EXPECT_TRUE(aggregate.GetOutputCurvesDirty().GetAt(0).IsDirty());
    EXPECT_DOUBLE_EQ(aggregate.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 0.25);
}

// An output the aggregate owns has no sub-filter behind it, so collecting must step over it and
// still fill the mapped output beside it.
TEST(AggregateFilterTest, OwnOutputsKeepWhatTheirOwnerWrites)
{
    CTestAggregate aggregate(2);
    // The first sub-filter has no second output parameter at all.
    aggregate.AddFilter(new Testing::CGainTestFilter());
    const DataModel::Objects::CParamInfo own(DataModel::Objects::kParamTypeReal, 0.0, 10.0, 0.0,
                                            "Own");
    ASSERT_EQ(aggregate.AddSecondOutputParam(&own), 0);
    DataModel::Objects::CCurveInfo curveInfo("Response");
    curveInfo.SetDefault(Math::CConstantFunction(0.5));
    ASSERT_EQ(aggregate.AddOutputCurve(&curveInfo), 0);
    auto* probe = new CProbeTestFilter();
    aggregate.AddFilter(probe);
    // Index 0 belongs to the aggregate's own output, so the probe's is published as 1.
    ASSERT_EQ(aggregate.AddLastFilterSecondOutputParamsMappings(nullptr, nullptr), 1);
    ASSERT_EQ(aggregate.AddLastFilterOutputCurvesMappings(nullptr, nullptr), 1);

    aggregate.SetSecondOutputParamValue(0, 7.0);
    probe->secondValue.SetAt(0, 0.5);
    // A wrong pairing of slots would show here: 7.0 must survive in slot 0 while the probe's 0.5
    // arrives in slot 1.
    aggregate.DispatchOutputUpdate();
    EXPECT_DOUBLE_EQ(aggregate.GetSecondOutputParamsValues().GetAt(0), 7.0);
    EXPECT_DOUBLE_EQ(aggregate.GetSecondOutputParamsValues().GetAt(1), 0.5);

    EXPECT_TRUE(aggregate.GetOutputCurvesDirty().GetAt(0).IsDirty());
    EXPECT_DOUBLE_EQ(aggregate.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 0.5);
    const Math::CConstantFunction replaced(0.9);
    aggregate.SetOutputCurve(0, replaced);
    aggregate.UpdateOutputObjects();
    // The aggregate publishes the very object it was given, not a copy, so the caller has to keep
    // that curve alive while it can be read.
    EXPECT_EQ(&aggregate.GetOutputCurvesValues().GetAt(0), &replaced);
    EXPECT_TRUE(aggregate.GetOutputCurvesDirty().GetAt(0).IsDirty());
}

// A nested filter's read-out reaches the second group from any item, not only the last, beside
// the item's own second-group output; a copy reads it from its own sub-filter.
TEST(AggregateFilterTest, FirstGroupOutputOfAnyItemIsPublishedInTheSecondGroup)
{
    auto source = std::make_unique<CTestAggregate>(2);
    auto* inner = new CProbeTestFilter();
    source->AddFilter(inner);
    ASSERT_EQ(source->AddLastFilterSecondOutputParamsMappings(nullptr, nullptr), 0);
    // Makes the probe above no longer the last item, so it has to be addressed by its index.
    source->AddFilter(new CProbeTestFilter());
    const struct
    {
        // With two items of one output each, the cases are an output past the end, a negative
        // output, an item past the end and a negative item.
        int32_t item;
        int32_t output;
    } kRefused[] = {{0, 1}, {0, -1}, {2, 0}, {-1, 0}};
    for (const auto& c : kRefused)
    {
        // Gives each case its own number: 1, -1, 20 and -10.
        SCOPED_TRACE(c.item * 10 + c.output);
        EXPECT_EQ(source->AddFilterOutputParamAsSecondMapping(c.item, c.output, nullptr), -1);
    }
    // The refusals published nothing; the one entry is the mapping made at the start.
    ASSERT_EQ(source->GetSecondOutputParamsInfo().GetCount(), 1);
    const DataModel::Objects::CParamInfo renamed(DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0,
                                                 "B1 Out");
    ASSERT_EQ(source->AddFilterOutputParamAsSecondMapping(0, 0, nullptr), 1);
    // The same output may be published twice, here under another name; both entries then follow
    // the one source.
    ASSERT_EQ(source->AddFilterOutputParamAsSecondMapping(0, 0, &renamed), 2);
    EXPECT_EQ(source->GetOutputParamsInfo().GetCount(), 0);
    EXPECT_EQ(&source->GetSecondOutputParamsInfo().GetAt(1),
              &inner->GetOutputParamsInfo().GetAt(0));
    EXPECT_STREQ(source->GetSecondOutputParamsInfo().GetAt(2).GetName(), "B1 Out");

    inner->outputValue.SetAt(0, 0.75);
    inner->secondValue.SetAt(0, 0.125);
    source->DispatchOutputUpdate();
    // Slot 0 is the item's own second-group output; slots 1 and 2 both read its first-group one.
    EXPECT_DOUBLE_EQ(source->GetSecondOutputParamsValues().GetAt(0), 0.125);
    EXPECT_DOUBLE_EQ(source->GetSecondOutputParamsValues().GetAt(1), 0.75);
    EXPECT_DOUBLE_EQ(source->GetSecondOutputParamsValues().GetAt(2), 0.75);

    std::unique_ptr<IFilter> copy(source->Clone());
    // Destroyed before the copy is used, so any reference the copy kept into its source would
    // dangle.
    source.reset();
    auto& chain = dynamic_cast<CFilterChain&>(*copy);
    auto& copiedInner = dynamic_cast<CProbeTestFilter&>(*chain.GetFilter(0));
    EXPECT_EQ(&chain.GetSecondOutputParamsInfo().GetAt(1),
              &copiedInner.GetOutputParamsInfo().GetAt(0));
    copiedInner.outputValue.SetAt(0, 0.5);
    chain.DispatchOutputUpdate();
    // Not set on the copy, so 0.125 shows that the probe's value came along with the clone; the
    // 0.5 in the next slot comes from the copied probe.
    EXPECT_DOUBLE_EQ(chain.GetSecondOutputParamsValues().GetAt(0), 0.125);
    EXPECT_DOUBLE_EQ(chain.GetSecondOutputParamsValues().GetAt(1), 0.5);
}

TEST(AggregateFilterTest, AddingPastTheReservedCountKeepsEveryMappingValid)
{
    // Declared before the aggregate, so it outlives it; the aggregate borrows it and must not
    // delete it.
    CProbeTestFilter borrowed(2, 2, {1.0});
    borrowed.stringValues.SetAt(0, "first");
    // Room for one item is asked for, and eight more follow below, so the item storage has to grow
    // while mappings refer to the first one.
    CTestAggregate aggregate(1);
    aggregate.AddFilter(&borrowed, false);
    aggregate.AddLastFilterParamsMappings(nullptr, nullptr, nullptr);
    aggregate.AddLastFilterOutputStringsMappings(nullptr, nullptr);
    for (int added = 0; added < 8; ++added)
        ASSERT_EQ(aggregate.AddFilter(new CProbeTestFilter()), added + 1);

    EXPECT_EQ(aggregate.GetFilter(0), &borrowed);
    EXPECT_EQ(&aggregate.GetInputParamsInfo().GetAt(0), &borrowed.GetInputParamsInfo().GetAt(0));
    EXPECT_STREQ(aggregate.GetOutputStringsValues().GetAt(0), "first");
    aggregate.Initialize(48000.0, MakeConfig());
    CFilterProperties inputs = MakeInputs(aggregate);
    SetParam(inputs, 0, 0.4);
    // Forwarding must still find the borrowed filter through its mapping after the growth.
    aggregate.UpdateInputs(inputs);
    EXPECT_DOUBLE_EQ(borrowed.received[0], 0.4);
}

// Builds a source with renamed, direct and own entries plus a switch, copies it, deletes it, and
// then reads and runs the copy.
TEST(AggregateFilterTest, CopyRefersOnlyToItselfAndOutlivesItsSource)
{
    auto source = std::make_unique<CTestAggregate>(2);
    auto* first = new CProbeTestFilter(2, 2, {1.0});
    first->stringValues.SetAt(0, "state");
    source->AddFilter(first);
    source->AddLastFilterMappings("A ", nullptr);
    source->AddLastFilterBypassParam("A On", true, nullptr);
    auto* second = new CProbeTestFilter(2, 2, {1.0});
    source->AddFilter(second);
    source->AddLastFilterMappings(nullptr, nullptr);
    DataModel::Objects::CCurveInfo curveInfo("Own");
    source->AddOutputCurve(&curveInfo);
    source->SetBypassFadeTime(5.0);
    source->SetStateFlag(true);
    // The source is initialised before it is copied, so the sample rate of 0 below shows that a
    // copy starts uninitialised, although it keeps the fade time and the state flag.
    source->Initialize(48000.0, MakeConfig());

    std::unique_ptr<IFilter> copy(source->Clone());
    auto& chain = dynamic_cast<CFilterChain&>(*copy);
    EXPECT_EQ(chain.GetSampleRate(), 0.0);
    EXPECT_EQ(chain.GetBypassFadeTime(), 5.0);
    EXPECT_TRUE(chain.GetStateFlag());
    ASSERT_NE(chain.GetFilter(0), first);
    ASSERT_NE(chain.GetFilter(1), second);
    // Index 2 is published without a prefix and thus is the sub-filter's own description; the copy
    // must point to that of its own second sub-filter.
    const DataModel::Objects::IConstParamInfo* direct = &second->GetInputParamsInfo().GetAt(0);
    EXPECT_NE(&chain.GetInputParamsInfo().GetAt(2), direct);
    EXPECT_EQ(&chain.GetInputParamsInfo().GetAt(2),
              &chain.GetFilter(1)->GetInputParamsInfo().GetAt(0));
    source.reset();

    // The order in which the entries were added: the first sub-filter's parameter, its switch,
    // then the second's parameter.
    const char* kParamNames[] = {"A P0", "A On", "P0"};
    ASSERT_EQ(chain.GetInputParamsInfo().GetCount(), 3);
    for (int index = 0; index < 3; ++index)
        EXPECT_STREQ(chain.GetInputParamsInfo().GetAt(index).GetName(), kParamNames[index]);
    EXPECT_STREQ(chain.GetOutputStringsInfo().GetAt(0).GetName(), "A State");
    EXPECT_STREQ(chain.GetOutputStringsValues().GetAt(0), "state");
    // Each of the two probes publishes one curve, so the aggregate's own comes third.
    EXPECT_STREQ(chain.GetOutputCurvesInfo().GetAt(2).GetName(), "Own");
    (void)chain.GetOutputCurvesValues().GetAt(2).Evaluate(0.0);
    EXPECT_FALSE(chain.HasBypassSpillover());

    chain.Initialize(48000.0, MakeConfig());
    CFilterProperties inputs = MakeInputs(chain);
    // Input 1, the switch, keeps its default of 1.0, so the first sub-filter runs and the two
    // gains multiply: 1.0 * 0.5 * 4.0 = 2.0.
    SetParam(inputs, 0, 0.5);
    SetParam(inputs, 2, 4.0);
    chain.UpdateInputs(inputs);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    Testing::FillStreams(in, 2, 16, 1.0f);
    Testing::FillStreams(out, 2, 16, 0.0f);
    chain.Process({&in, &out, 16});
    EXPECT_FLOAT_EQ(Testing::SampleAt(out.GetAt(1), 15), 2.0f);
}

// With no sub-filter to ask, the answers depend on the flags and streams passed in.
TEST(AggregateFilterTest, EmptyAggregateAnswersFromItsFlags)
{
    CTestAggregate aggregate(0);
    CFilterProperties inputs;
    // Built by hand, because an empty aggregate publishes no parameter that could be flagged.
    inputs.SetKindCount(kInputKindParams, 1, true);
    inputs.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    aggregate.UpdateInputs(inputs);
    EXPECT_EQ(aggregate.inputsUpdatedCalls, 1);
    EXPECT_FALSE(aggregate.HasBypassSpillover());
    EXPECT_TRUE(aggregate.BypassesMIDI());
    EXPECT_EQ(aggregate.GetFilter(0), nullptr);
    CDynamicAudioStreams streams;
    // An input stream set is enough to require processing, even with no output and zero samples;
    // without one there is nothing to do.
    EXPECT_TRUE(aggregate.IsProcessingRequired({&streams, nullptr, 0}));
    EXPECT_FALSE(aggregate.IsProcessingRequired({nullptr, nullptr, 0}));
}

TEST(AggregateFilterTest, InitializeTakesChannelsFromTheSelectedConfiguration)
{
    CTestAggregate aggregate(1);
    auto* filter = new Testing::CGainTestFilter(2, 2, 0, true);
    aggregate.AddFilter(filter);
    // The layout is itself a configuration of two in and two out; the two added below get the
    // indices 0 and 1.
    CProcessInfo layout(2, 2);
    layout.AddIOConfiguration(CIOConfiguration(1, 1));
    layout.AddIOConfiguration(CIOConfiguration(2, 2));
    aggregate.SetProcessInfo(layout);

    CFilterInitConfig config = MakeConfig();
    config.selectedConfiguration = 0;
    aggregate.Initialize(48000.0, config);
    EXPECT_EQ(aggregate.GetIOConfiguration()->GetInputsInfo().GetCount(), 1);
    EXPECT_EQ(aggregate.GetItem(0).inputChannels, 1);
    EXPECT_EQ(filter->GetInputChannels(), 1);
    // The sub-filter is told the selected index as well as the channel count.
    EXPECT_EQ(filter->GetSelected(), 0);

    // One past the last added configuration: the aggregate falls back to the layout itself, and
    // the item returns to two channels.
    config.selectedConfiguration = 2;
    aggregate.Initialize(48000.0, config);
    EXPECT_EQ(aggregate.GetIOConfiguration(), static_cast<const IIOConfiguration*>(
                                                  aggregate.GetProcessInfo()));
    EXPECT_EQ(aggregate.GetItem(0).inputChannels, 2);
}

} // namespace
} // namespace Mirren::Audio::DSP
