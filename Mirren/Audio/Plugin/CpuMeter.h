// How much of the time available for a block the plug-in's processing takes, for display.
#pragma once

namespace Mirren::Audio::Plugin
{

// Implemented by the plug-in internals. Written by the audio thread, read by the GUI, which
// polls it: there is no change event.
class ICpuMeter
{
public:
    // The load of the last measured period, as a fraction of the time available (1.0: all of it).
    [[nodiscard]] virtual double GetDSPLoad() const = 0;
    // The highest load measured so far, on the same scale.
    [[nodiscard]] virtual double GetMaxDSPLoad() const = 0;
    virtual ~ICpuMeter() {}
};

} // namespace Mirren::Audio::Plugin
