// Every audio bus enabled, as a host that offers all of a plug-in's inputs and outputs: each
// must take channels, and the outputs the plug-in does not drive must come out silent, whether
// the host processes in place (JUCE's one buffer, where an output shares its input's channel) or
// hands separate output buffers that it filled with a pattern first.
#include "tools/juce-host-check/HostChecks.h"

#include <algorithm>
#include <ostream>

namespace Corvex::JuceHostCheck
{
namespace
{
void PrintBuses(const CHostedPlugin& plugin, const char* when, std::ostream& out)
{
    for (const auto& bus : plugin.GetBuses())
        out << when << ": " << (bus.isInput ? "input" : "output") << " bus " << bus.index << " \""
            << bus.name << "\", " << bus.channelsCount << " channels, "
            << (bus.isEnabled ? "enabled" : "disabled") << "\n";
}

bool IsSilentBus(const CCheckOptions& options, const CHostedBus& bus)
{
    return !bus.isInput && std::find(options.silentOutputBuses.begin(), options.silentOutputBuses.end(),
                     bus.index) != options.silentOutputBuses.end();
}

bool EnableEveryBus(CHostedPlugin& plugin, std::ostream& out)
{
    bool isPassed = true;
    for (const auto& bus : plugin.GetBuses())
    {
        if (bus.isEnabled && bus.channelsCount > 0)
            continue;
        if (plugin.EnableBus(bus.isInput, bus.index))
            continue;
        out << "FAIL: " << (bus.isInput ? "input" : "output") << " bus " << bus.index << " \""
            << bus.name << "\" cannot be enabled with channels\n";
        isPassed = false;
    }
    return isPassed;
}

bool ExpectSilentBuses(const CHostedPlugin& plugin, const CCheckOptions& options,
                       const CAudio& outputs, const char* how, std::ostream& out)
{
    if (options.silentOutputBuses.empty())
        return true;
    bool isPassed = true;
    for (const auto& bus : plugin.GetBuses())
    {
        if (!bus.isEnabled || !IsSilentBus(options, bus))
            continue;
        for (int channel = 0; channel < bus.channelsCount; ++channel)
        {
            if (IsSilent(outputs[static_cast<size_t>(bus.firstChannel + channel)]))
                continue;
            out << "FAIL: " << how << ", output bus " << bus.index << " \"" << bus.name
                << "\" channel " << channel << " is not silent\n";
            isPassed = false;
        }
    }
    if (isPassed)
        out << "ok: " << how << ", the undriven outputs are silent\n";
    return isPassed;
}

// Separate output buffers, each filled with a pattern first: the plug-in must write every one.
bool ExpectEveryOutputWritten(const COutOfPlaceBlock& block, const char* how, std::ostream& out)
{
    bool isPassed = ExpectFinite(block.outputs, how, out);
    for (size_t channel = 0; channel < block.outputs.size(); ++channel)
    {
        const auto& samples = block.outputs[channel];
        const float pattern = GetFillPattern(static_cast<int>(channel));
        if (std::all_of(samples.begin(), samples.end(),
                        [pattern](float sample) { return sample == pattern; }))
        {
            out << "FAIL: " << how << ", output channel " << channel << " was never written\n";
            isPassed = false;
        }
    }
    if (isPassed)
        out << "ok: " << how << ", every output channel written\n";
    return isPassed;
}

// One block out of place: every output written, and every channel of a bus that must be silent
// is silent and flagged so.
bool ExpectOutOfPlaceBlock(CHostedPlugin& plugin, const CCheckOptions& options, const char* how,
                           std::ostream& out)
{
    plugin.Prepare(kRenderBlockSamples);
    COutOfPlaceBlock block;
    const CAudio input = MakeTestSignal(plugin.GetInputChannelsCount(), kRenderBlockSamples, 3);
    if (!plugin.ProcessOutOfPlace(input, block))
    {
        out << "FAIL: " << how << ", the plug-in's processor refused a block\n";
        return false;
    }
    bool isPassed = ExpectEveryOutputWritten(block, how, out);
    for (const auto& bus : plugin.GetBuses())
    {
        if (!bus.isEnabled || !IsSilentBus(options, bus) || bus.channelsCount > 64)
            continue;
        const uint64_t allChannels =
            bus.channelsCount == 64 ? ~uint64_t{0} : (uint64_t{1} << bus.channelsCount) - 1;
        if ((block.silenceFlags[static_cast<size_t>(bus.index)] & allChannels) != allChannels)
        {
            out << "FAIL: " << how << ", output bus " << bus.index << " \"" << bus.name
                << "\" is not flagged silent\n";
            isPassed = false;
        }
    }
    return ExpectSilentBuses(plugin, options, block.outputs, how, out) && isPassed;
}
} // namespace

bool CheckBuses(CJuceHost& host, const CCheckOptions& options, std::ostream& out)
{
    auto plugin = MakeInstance(host, out);
    if (plugin == nullptr)
        return false;
    PrintBuses(*plugin, "as made", out);
    // The layout the instance was made with: channels it does not use must still be written.
    const CCheckOptions noneSilent;
    bool isPassed = ExpectOutOfPlaceBlock(*plugin, noneSilent, "as made, out of place", out);
    plugin->Release();
    isPassed = EnableEveryBus(*plugin, out) && isPassed;
    PrintBuses(*plugin, "enabled", out);

    // In place: every input channel carries the signal, so an undriven output that shares its
    // channel passes it on unless the plug-in writes silence there.
    const CAudio input = MakeInput(*plugin);
    const CAudio inPlace = RenderFromStart(*plugin, input);
    isPassed = ExpectFinite(inPlace, "all enabled, in place", out) && isPassed;
    isPassed = ExpectSilentBuses(*plugin, options, inPlace, "all enabled, in place", out) &&
               isPassed;

    return ExpectOutOfPlaceBlock(*plugin, options, "all enabled, out of place", out) && isPassed;
}

} // namespace Corvex::JuceHostCheck
