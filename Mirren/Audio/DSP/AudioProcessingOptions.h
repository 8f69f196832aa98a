// The user's processing options of a hosted plug-in: its latency and tail as the slot reports
// them, kept by the slot value that holds the plug-in.
#pragma once

#include <cstdint>

namespace Mirren::Audio::Plugin
{

// Read by the hosting filter whenever it re-reads latencies and tails; written by the slot's
// menu. The setters only store.
class IAudioProcessingOptions
{
public:
    static constexpr const char* kInterfaceId = "{CCD5643C-6A94-401C-97AB-8FDC61E96F56}";

    // True: report an endless tail whatever the plug-in says.
    virtual void SetInfiniteTail(bool isInfinite) = 0;
    [[nodiscard]] virtual bool IsInfiniteTail() const = 0;
    // Samples to report as the plug-in's latency; -1 (any negative) means the plug-in's own.
    virtual void SetLatency(int32_t samples) = 0;
    [[nodiscard]] virtual int32_t GetLatency() const = 0;
    virtual ~IAudioProcessingOptions() {}
};

} // namespace Mirren::Audio::Plugin
