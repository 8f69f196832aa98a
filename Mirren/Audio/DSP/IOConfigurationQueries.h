// Questions about a filter's channel layouts that hosts, adapters and aggregates ask: which
// offered configuration best fits given channel counts, which one an index designates, and how
// many buses and channels a configuration has (one without explicit buses counts as one bus).
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{

class IBusInfo;
class IFilter;
class IIOConfiguration;
class IProcessInfo;
struct CFilterInitConfig;

// Index into the list of the configuration that best fits the counts (a negative channel count
// means the main configuration's; input and output bus counts of 0 mean any), or -1 when none
// fits better than the main configuration. An exact match wins at once; configurations with
// fewer channels than wanted never qualify; equal candidates keep the earlier one.
[[nodiscard]] int32_t FindBestIOConfiguration(const IProcessInfo& processInfo, int32_t inputs,
                                              int32_t outputs, int32_t inputBuses,
                                              int32_t outputBuses);
// Fills config's selected configuration with the best fit for its channel counts and cuts
// those counts to the chosen configuration (negative counts stay negative).
void SelectBestIOConfiguration(const IProcessInfo& processInfo, CFilterInitConfig& config);
// The list element at index, or the main configuration for an index outside the list.
[[nodiscard]] const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& processInfo,
                                                           int32_t index);
// The element at the default index (trusted), or the main configuration when it is negative.
[[nodiscard]] const IIOConfiguration& GetDefaultIOConfiguration(const IProcessInfo& processInfo);
// -1 for index 0 of an empty list, else index unchanged.
[[nodiscard]] int32_t NormalizeIOConfigurationIndex(const IProcessInfo& processInfo,
                                                    int32_t index);
// The list count; 1 for an empty list (the main configuration).
[[nodiscard]] int32_t GetSelectableIOConfigurationsCount(const IProcessInfo& processInfo);

// Explicit buses, else 1 when the side has channels, else 0.
[[nodiscard]] int32_t GetInputBusesCount(const IIOConfiguration& configuration);
[[nodiscard]] int32_t GetOutputBusesCount(const IIOConfiguration& configuration);
// The explicit bus, or null when index is not below the explicit bus count.
[[nodiscard]] const IBusInfo* GetInputBus(const IIOConfiguration& configuration, int32_t index);
[[nodiscard]] const IBusInfo* GetOutputBus(const IIOConfiguration& configuration, int32_t index);
// The bus's channels; past the explicit buses, the side's channel count for index 0, else 0.
[[nodiscard]] int32_t GetInputBusChannelsCount(const IIOConfiguration& configuration,
                                               int32_t index);
[[nodiscard]] int32_t GetOutputBusChannelsCount(const IIOConfiguration& configuration,
                                                int32_t index);
// Buses, counted from the first, needed to reach channels (at least 1 with explicit buses);
// without buses, or when all of them fall short: 0 for 0 channels, else 1 when the side has
// channels, else 0.
[[nodiscard]] int32_t GetInputBusesForChannels(const IIOConfiguration& configuration,
                                               int32_t channels);
[[nodiscard]] int32_t GetOutputBusesForChannels(const IIOConfiguration& configuration,
                                                int32_t channels);
// The largest explicit bus count over the main configuration and every list element.
[[nodiscard]] int32_t GetMaxInputBusesCount(const IProcessInfo& processInfo);
[[nodiscard]] int32_t GetMaxOutputBusesCount(const IProcessInfo& processInfo);

// RT: the channel counts of the filter's current configuration; both 0 for a null filter or one
// not yet configured.
void GetFilterChannels(const IFilter* filter, int32_t& inputs, int32_t& outputs) noexcept;

} // namespace Mirren::Audio::DSP
