// The host's --automate: named parameters moved at every block through the process call's input
// parameter changes, as a host plays automation, each along a triangle over its whole normalised
// range; a discrete parameter (a scope, a switch, a compression) changes step as the sweep crosses
// one.
#pragma once

#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <ostream>
#include <string>
#include <vector>

namespace Corvex::VST3Host
{

using Mirren::Audio::VST3Boundary::CParameterChanges;

// One thread: the host's, which adds the parameters before playback and asks for each block's
// changes.
class CParameterSweep
{
public:
    static constexpr int kDefaultPeriodMs = 2000;

    // Sweeps the parameter titled title of the controller's plug-in. False with a message when it
    // has no such parameter or the parameter is an output, which a host cannot set.
    [[nodiscard]] bool Add(Steinberg::Vst::IEditController& controller, const std::string& title,
                           std::ostream& errors);
    // The time of one sweep up and down; 1 ms at least.
    void SetPeriodMs(int periodMs) noexcept;

    // The changes to hand to the block at position (samples from the start): on the first block
    // the values chosen before playback (chosen), to which the sweep's points are added; later,
    // the sweep's points alone, or null when nothing is swept. Each parameter gets one point at
    // offset 0.
    [[nodiscard]] Steinberg::Vst::IParameterChanges* GetBlockChanges(
        CParameterChanges& chosen, bool isFirstBlock, Steinberg::int64 position,
        double sampleRate);

    // The sweep's normalised value at phase (in periods): 0 at whole periods, 1 half-way.
    [[nodiscard]] static double TriangleAt(double phase) noexcept;

private:
    // The parameters in the order they were added; the n-th of N starts n/N of a period late, so
    // that they do not move in step.
    std::vector<Steinberg::Vst::ParamID> ids;
    int periodMs = kDefaultPeriodMs;
    // The changes of the blocks after the first, rebuilt for each.
    CParameterChanges blockChanges;
};

} // namespace Corvex::VST3Host
