// Parameters as hosts reach them: by name and by one of their texts, and "reset to default" of
// every parameter, which must give the sound of a fresh instance.
#include "tools/juce-host-check/HostChecks.h"

#include "tools/juce-host-check/JuceHost.h"

#include <ostream>

namespace Corvex::JuceHostCheck
{
namespace
{
// The parameters whose declared default is not what a fresh instance starts with: the reason a
// reset to defaults does not sound like a fresh instance.
void ListMisdeclaredDefaults(const CHostedPlugin& fresh, std::ostream& out)
{
    int misdeclared = 0;
    for (int index = 0; index < fresh.GetParametersCount(); ++index)
    {
        const float value = fresh.GetValue(index);
        const float declared = fresh.GetDefaultValue(index);
        if (value == declared)
            continue;
        if (misdeclared < kListedParametersCount)
            out << "  \"" << fresh.GetParameterName(index) << "\" declares " << declared << " ("
                << fresh.GetText(index, declared) << ") and starts at " << value << " ("
                << fresh.GetText(index, value) << ")\n";
        ++misdeclared;
    }
    out << "  " << misdeclared << " of " << fresh.GetParametersCount()
        << " parameters declare a default other than their fresh value\n";
}
} // namespace

bool CheckParameters(CJuceHost& host, const CCheckOptions& options, std::ostream& out)
{
    auto plugin = MakeInstance(host, out);
    if (plugin == nullptr)
        return false;
    const CAudio input = MakeInput(*plugin);
    const CAudio fresh = RenderFromStart(*plugin, input);
    bool isPassed = ExpectFinite(fresh, "a fresh instance", out);
    if (!ApplySettings(*plugin, options.settings, out))
        return false;
    const CAudio changed = RenderFromStart(*plugin, input);
    isPassed = ExpectFinite(changed, "after the settings", out) && isPassed;

    for (const auto& setting : options.settings)
    {
        const int index = plugin->FindParameter(setting.name);
        const float wanted = plugin->GetValueForText(index, setting.text);
        const float value = plugin->GetValue(index);
        const std::string shown = plugin->GetText(index, value);
        out << "\"" << setting.name << "\" set to \"" << setting.text << "\": value " << value
            << ", shown as \"" << shown << "\"\n";
        if (value != wanted)
        {
            out << "FAIL: the host holds " << value << " where it set " << wanted << "\n";
            isPassed = false;
        }
        // The text the plug-in shows must lead back to the value it shows it for.
        if (plugin->GetText(index, plugin->GetValueForText(index, shown)) != shown)
        {
            out << "FAIL: \"" << shown << "\" read back is shown as \""
                << plugin->GetText(index, plugin->GetValueForText(index, shown)) << "\"\n";
            isPassed = false;
        }
    }
    if (!options.settings.empty() && !FindDifference(fresh, changed))
    {
        out << "FAIL: the settings change nothing that is heard\n";
        isPassed = false;
    }
    return isPassed;
}

bool CheckResetToDefaults(CJuceHost& host, const CCheckOptions& options, std::ostream& out)
{
    auto fresh = MakeInstance(host, out);
    auto plugin = MakeInstance(host, out);
    if (fresh == nullptr || plugin == nullptr)
        return false;
    const CAudio input = MakeInput(*fresh);
    const CAudio reference = RenderFromStart(*fresh, input);

    // A session played with some changes, every parameter reset while it plays, then played
    // again from its start.
    if (!ApplySettings(*plugin, options.settings, out))
        return false;
    static_cast<void>(RenderFromStart(*plugin, input));
    for (int index = 0; index < plugin->GetParametersCount(); ++index)
        plugin->SetValue(index, plugin->GetDefaultValue(index));
    const int lengths[] = {kRenderBlockSamples};
    static_cast<void>(plugin->Render(MakeTestSignal(plugin->GetInputChannelsCount(),
                                                    kRenderBlockSamples, 2),
                                     lengths));
    const CAudio reset = RenderFromStart(*plugin, input);

    const bool isPassed = ExpectFinite(reset, "after the reset", out) &&
                          ExpectSame(reference, reset,
                                     "every parameter reset to its default sounds as a fresh "
                                     "instance", out);
    if (!isPassed)
        ListMisdeclaredDefaults(*fresh, out);
    return isPassed;
}

} // namespace Corvex::JuceHostCheck
