// The checks the JUCE host check runs on a bundle, each doing what audio hosts built on JUCE's
// hosting classes (and the DAWs they stand in for) do with a plug-in. Each prints what it did and
// what it found, and returns whether the plug-in passed.
#pragma once

#include "tools/juce-host-check/HostedPlugin.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Corvex::JuceHostCheck
{

class CJuceHost;

// A parameter set by its name to the value of one of its texts, as a user types it.
struct CParameterSetting
{
    std::string name;
    std::string text;
};

struct CCheckOptions
{
    // Applied in order to make a session that differs from a fresh instance.
    std::vector<CParameterSetting> settings;
    // Output buses the plug-in must leave silent once every bus is enabled.
    std::vector<int> silentOutputBuses;
};

// What every check renders: a second and a half of the test signal in blocks of 512.
inline constexpr int kRenderSamples = 72000;
inline constexpr int kRenderBlockSamples = 512;
// How many parameters a failure names before it gives only their count.
inline constexpr int kListedParametersCount = 12;

using CCheck = bool (*)(CJuceHost& host, const CCheckOptions& options, std::ostream& out);

bool CheckBlocks(CJuceHost& host, const CCheckOptions& options, std::ostream& out);
bool CheckParameters(CJuceHost& host, const CCheckOptions& options, std::ostream& out);
bool CheckResetToDefaults(CJuceHost& host, const CCheckOptions& options, std::ostream& out);
bool CheckStateRestore(CJuceHost& host, const CCheckOptions& options, std::ostream& out);
bool CheckReloadOrder(CJuceHost& host, const CCheckOptions& options, std::ostream& out);
bool CheckBuses(CJuceHost& host, const CCheckOptions& options, std::ostream& out);
bool CheckInstances(CJuceHost& host, const CCheckOptions& options, std::ostream& out);
bool CheckCycles(CJuceHost& host, const CCheckOptions& options, std::ostream& out);

// Shared steps of the checks.

// A new instance, or null with the reason printed.
[[nodiscard]] std::unique_ptr<CHostedPlugin> MakeInstance(CJuceHost& host, std::ostream& out);
// The test signal for the instance's inputs, kRenderSamples long.
[[nodiscard]] CAudio MakeInput(const CHostedPlugin& plugin);
// Renders input in blocks of kRenderBlockSamples after a fresh set-up.
[[nodiscard]] CAudio RenderFromStart(CHostedPlugin& plugin, const CAudio& input);
// Applies every setting by name and text; false, printed, when a name is unknown.
[[nodiscard]] bool ApplySettings(CHostedPlugin& plugin, const std::vector<CParameterSetting>& settings,
                                 std::ostream& out);
// False, printed with what, when a sample is NaN or infinite.
[[nodiscard]] bool ExpectFinite(const CAudio& audio, const std::string& what, std::ostream& out);
// False, printed with what, when actual differs from expected in any sample.
[[nodiscard]] bool ExpectSame(const CAudio& expected, const CAudio& actual, const std::string& what,
                              std::ostream& out);

} // namespace Corvex::JuceHostCheck
