// How much of the time available for a block the plug-in's processing takes, for display.
#pragma once

namespace Mirren::Audio::Plugin
{

// Implemented by the plug-in internals. Written by the audio thread, read by the GUI, which
// polls it: there is no change event.
class ICpuMeter
{
public:
    // The smoothed load of the measured blocks, as a fraction of the time each block lasts
    // (1.0: all of it).
    [[nodiscard]] virtual double GetCpuLoad() const = 0;
    // The peak load on the same scale: held for a while, then released towards the load.
    [[nodiscard]] virtual double GetCpuPeak() const = 0;
    virtual ~ICpuMeter() {}
};

} // namespace Mirren::Audio::Plugin
