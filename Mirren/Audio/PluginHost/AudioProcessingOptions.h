// The user's overrides of a hosted plug-in's latency and tail, kept by the slot value that holds
// the plug-in.
#pragma once

#include <cstdint>

namespace Mirren::Audio::PluginHost
{

// Read by the hosting filter whenever it re-reads latencies and tails.
class ILatencySettings
{
public:
    static constexpr const char* kInterfaceId = "{CCD5643C-6A94-401C-97AB-8FDC61E96F56}";

    // True: report an endless tail whatever the plug-in says.
    [[nodiscard]] virtual bool IsTailEndless() const = 0;
    // Samples to report as the plug-in's latency; negative means the plug-in's own.
    [[nodiscard]] virtual int32_t GetLatencyOverride() const = 0;
    virtual ~ILatencySettings() {}
};

} // namespace Mirren::Audio::PluginHost
