// The mixer's latency alignment by table: the slowest sender sets the pace, synced inputs wait
// for it, and each bus's recorder lags by what its sender and receiver compensate.
#include "PluginsFilters/MixerLatencyAlignment.h"

#include <gtest/gtest.h>

namespace PluginsFilters
{
namespace
{

// Strip chains 3 and 4 samples, master 5, aux 6, the strip group 10 and the bus group 20.
CLatencyMeasures BaseMeasures()
{
    CLatencyMeasures measures;
    measures.stripsLatency = 10.0;
    measures.bussesLatency = 20.0;
    measures.activeInputs = 2;
    measures.stripChainLatency = {3.0, 4.0};
    measures.masterChainLatency = 5.0;
    measures.auxChainLatency = 6.0;
    return measures;
}

// Two busses: sender latencies 100 and 40, receiver latencies 30 and 50.
CLatencyMeasures TwoBusses(int firstFlags, int secondFlags)
{
    CLatencyMeasures measures = BaseMeasures();
    measures.activeBusses = 2;
    measures.sendLatency = {100.0, 40.0};
    measures.receiveLatency = {30.0, 50.0};
    measures.busFlags = {firstFlags, secondFlags};
    return measures;
}

TEST(MixerLatencyAlignmentTest, StepsByTable)
{
    CLatencyMeasures synced = TwoBusses(2, 3);
    synced.anySynced = true;
    synced.synced = {true, false};
    synced.receiverSynced = {false, true};
    CLatencyMeasures offset = BaseMeasures();
    offset.clockOffset = -12.4;
    CLatencyMeasures half = BaseMeasures();
    half.clockOffset = 0.5;

    const struct
    {
        const char* name;
        CLatencyMeasures measures;
        std::array<int32_t, 2> strips;
        int32_t selfDelay;
        std::array<int32_t, 2> busDelays;
        double external;
        std::array<int32_t, 3> busRecorders;
        int32_t master;
        int32_t aux;
    } kCases[] = {
        {"no network bus", BaseMeasures(), {3, 4}, 0, {0, 0}, 10.0, {10, 0, 0}, 35, 36},
        // The slowest sender (100) delays the Self strip and the faster bus by the difference.
        {"two live busses", TwoBusses(3, 2), {3, 4}, 100, {0, 60}, 10.0, {10, 140, 60}, 35, 36},
        {"no compensation", TwoBusses(0, 0), {3, 4}, 100, {0, 60}, 10.0, {10, 10, 10}, 35, 36},
        // A synced input makes everything sent wait for the slowest sender, live inputs record
        // that much later, and a synced receiver plays in step with what was sent.
        {"synced input", synced, {3, 104}, 100, {0, 60}, 110.0, {110, 140, 110}, 135, 136},
        {"clock offset", offset, {-9, -8}, 0, {0, 0}, 10.0, {-2, 0, 0}, 23, 24},
        {"halves away from zero", half, {4, 5}, 0, {0, 0}, 10.0, {11, 0, 0}, 36, 37},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const CLatencyAlignment result = AlignLatencies(c.measures);
        EXPECT_EQ(result.stripRecorderOffset[0], c.strips[0]);
        EXPECT_EQ(result.stripRecorderOffset[1], c.strips[1]);
        EXPECT_EQ(result.stripRecorderOffset[2], 0);
        EXPECT_EQ(result.selfDelay, c.selfDelay);
        EXPECT_EQ(result.busDelay[0], c.busDelays[0]);
        EXPECT_EQ(result.busDelay[1], c.busDelays[1]);
        EXPECT_EQ(result.externalDelay, c.external);
        for (size_t bus = 0; bus < c.busRecorders.size(); ++bus)
            EXPECT_EQ(result.busRecorderOffset[bus], c.busRecorders[bus]) << bus;
        EXPECT_EQ(result.masterRecorderOffset, c.master);
        EXPECT_EQ(result.auxRecorderOffset, c.aux);
    }
}

TEST(MixerLatencyAlignmentTest, CountsBeyondTheMixerAreHeldToIt)
{
    CLatencyMeasures measures = BaseMeasures();
    measures.activeInputs = 99;
    measures.activeBusses = 99;
    measures.sendLatency.fill(8.0);
    const CLatencyAlignment result = AlignLatencies(measures);
    EXPECT_EQ(result.selfDelay, 8);
    EXPECT_EQ(result.busRecorderOffset[kAlignedBusses], 10);
}

} // namespace
} // namespace PluginsFilters
