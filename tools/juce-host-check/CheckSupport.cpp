// The steps every check of the JUCE host check shares: instances, input, renders, settings and
// the printed verdicts.
#include "tools/juce-host-check/HostChecks.h"

#include "tools/juce-host-check/JuceHost.h"

#include <cmath>
#include <ostream>

namespace Corvex::JuceHostCheck
{
namespace
{
// Fixed, so that instances with the same number of input channels are given the same signal
// request and their renders can be compared.
constexpr uint32_t kInputSeed = 1;
} // namespace

// Null after a failure, with the reason already printed; the caller has just to return false.
std::unique_ptr<CHostedPlugin> MakeInstance(CJuceHost& host, std::ostream& out)
{
    std::string error;
    auto plugin = host.CreateInstance(error);
    if (plugin == nullptr)
        out << "FAIL: " << error << "\n";
    return plugin;
}

// Reads the channel count at the time of the call, so buses must be enabled before the input is
// made, as CheckBuses does.
CAudio MakeInput(const CHostedPlugin& plugin)
{
    return MakeTestSignal(plugin.GetInputChannelsCount(), kRenderSamples, kInputSeed);
}

CAudio RenderFromStart(CHostedPlugin& plugin, const CAudio& input)
{
    plugin.Prepare(kRenderBlockSamples);
    const int lengths[] = {kRenderBlockSamples};
    return plugin.Render(input, lengths);
}

// Stops at the first setting that fails; those before it stay applied. An empty list passes.
bool ApplySettings(CHostedPlugin& plugin, const std::vector<CParameterSetting>& settings,
                   std::ostream& out)
{
    for (const auto& setting : settings)
    {
        const int index = plugin.FindParameter(setting.name);
        if (index < 0)
        {
            out << "FAIL: no parameter is named \"" << setting.name << "\"\n";
            return false;
        }
        const float value = plugin.GetValueForText(index, setting.text);
        // The finite test is needed for NaN, which compares false with both bounds and would pass
        // the range test alone.
        if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
        {
            out << "FAIL: \"" << setting.name << "\" gives the text \"" << setting.text
                << "\" the value " << value << ", outside 0 to 1\n";
            return false;
        }
        plugin.SetValue(index, value);
    }
    return true;
}

// Prints nothing on success, unlike ExpectSame, which prints a line either way.
bool ExpectFinite(const CAudio& audio, const std::string& what, std::ostream& out)
{
    const auto problem = FindNonFinite(audio);
    if (problem)
        out << "FAIL: " << what << ": " << *problem << "\n";
    return !problem;
}

bool ExpectSame(const CAudio& expected, const CAudio& actual, const std::string& what,
                std::ostream& out)
{
    const auto difference = FindDifference(expected, actual);
    if (difference)
        out << "FAIL: " << what << ": " << *difference << "\n";
    else
        out << "ok: " << what << "\n";
    return !difference;
}

} // namespace Corvex::JuceHostCheck
