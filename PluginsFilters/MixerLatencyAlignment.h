// How the mixer lines its parts up in time: what each bus's latency filter delays, what each
// send filter is told, and by how much each recorder shifts its takes, from the latencies the
// groups and the network filters report.
#pragma once

#include <array>
#include <cstdint>

namespace PluginsFilters
{

inline constexpr int32_t kAlignedStrips = 8;
inline constexpr int32_t kAlignedBusses = 7;

// One block's measurements, in samples. Bus flags: bit 0 compensates on send, bit 1 on receive.
struct CLatencyMeasures
{
    double stripsLatency = 0.0;
    double bussesLatency = 0.0;
    int32_t activeInputs = 0;
    int32_t activeBusses = 0;
    bool anySynced = false;
    std::array<bool, kAlignedStrips> synced{};
    std::array<double, kAlignedStrips> stripChainLatency{};
    std::array<double, kAlignedBusses> sendLatency{};
    std::array<double, kAlignedBusses> receiveLatency{};
    std::array<bool, kAlignedBusses> receiverSynced{};
    std::array<int32_t, kAlignedBusses> busFlags{};
    double masterChainLatency = 0.0;
    double auxChainLatency = 0.0;
    double clockOffset = 0.0;
};

// What the block's sub-filters receive; entries of inactive strips and busses stay 0.
struct CLatencyAlignment
{
    std::array<int32_t, kAlignedStrips> stripRecorderOffset{};
    int32_t selfDelay = 0;
    std::array<int32_t, kAlignedBusses> busDelay{};
    // The delay every active sender reports as its own side's.
    double externalDelay = 0.0;
    // The Self strip (0) and busses 1 to 7.
    std::array<int32_t, kAlignedBusses + 1> busRecorderOffset{};
    int32_t masterRecorderOffset = 0;
    int32_t auxRecorderOffset = 0;
};

// RT: the slowest sender sets the pace; synced inputs wait for it, live inputs do not; what a
// bus plays back lags by what its sender and its receiver compensate.
[[nodiscard]] CLatencyAlignment AlignLatencies(const CLatencyMeasures& measures) noexcept;

} // namespace PluginsFilters
