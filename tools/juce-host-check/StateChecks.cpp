// A saved session brought back: the state restored into a new instance, and the order in which
// a DAW reopens a session (a new instance, the processor's state, the controller's state, then
// the parameter values the host saved beside them, then blocks). Either way the instance must
// show the values and play the sound of the instance that was saved.
#include "tools/juce-host-check/HostChecks.h"

#include <ostream>

namespace Corvex::JuceHostCheck
{
namespace
{
// The instance a session was saved from: the settings applied and the input played through it.
struct CSavedSession
{
    std::unique_ptr<CHostedPlugin> plugin;
    CAudio input;
    std::vector<uint8_t> state;
    // Every parameter's value as the host showed and saved it.
    std::vector<float> hostValues;
};

bool SaveSession(CJuceHost& host, const CCheckOptions& options, CSavedSession& session,
                 std::ostream& out)
{
    session.plugin = MakeInstance(host, out);
    if (session.plugin == nullptr)
        return false;
    session.input = MakeInput(*session.plugin);
    if (!ApplySettings(*session.plugin, options.settings, out))
        return false;
    const CAudio played = RenderFromStart(*session.plugin, session.input);
    if (!ExpectFinite(played, "the session saved", out))
        return false;
    session.state = session.plugin->SaveState();
    for (int index = 0; index < session.plugin->GetParametersCount(); ++index)
        session.hostValues.push_back(session.plugin->GetValue(index));
    out << "saved a state of " << session.state.size() << " bytes and "
        << session.hostValues.size() << " parameter values\n";
    return true;
}

// A new instance given the saved state: the processor's state, the controller's view of it and
// the controller's own state, in that order. Null, printed, when no instance can be made.
std::unique_ptr<CHostedPlugin> Reopen(CJuceHost& host, const CSavedSession& session,
                                      std::ostream& out)
{
    auto plugin = MakeInstance(host, out);
    if (plugin != nullptr)
        plugin->RestoreState(session.state);
    return plugin;
}

bool ExpectHostValues(const CHostedPlugin& restored, const std::vector<float>& hostValues,
                      std::ostream& out)
{
    int differing = 0;
    for (int index = 0; index < restored.GetParametersCount(); ++index)
    {
        const float value = restored.GetValue(index);
        const float saved = hostValues[static_cast<size_t>(index)];
        if (value == saved)
            continue;
        if (differing < kListedParametersCount)
            out << "  \"" << restored.GetParameterName(index) << "\" reads " << value << " ("
                << restored.GetText(index, value) << ") where " << saved << " ("
                << restored.GetText(index, saved) << ") was saved\n";
        ++differing;
    }
    if (differing == 0)
    {
        out << "ok: the restored instance reports every saved value\n";
        return true;
    }
    out << "FAIL: " << differing << " restored parameters report other values than saved\n";
    return false;
}
} // namespace

bool CheckStateRestore(CJuceHost& host, const CCheckOptions& options, std::ostream& out)
{
    CSavedSession session;
    if (!SaveSession(host, options, session, out))
        return false;
    auto restored = Reopen(host, session, out);
    if (restored == nullptr)
        return false;
    // JUCE reads each value back from the controller (getParamNormalized) when it restores.
    bool isPassed = ExpectHostValues(*restored, session.hostValues, out);
    const CAudio expected = RenderFromStart(*session.plugin, session.input);
    const CAudio actual = RenderFromStart(*restored, session.input);
    isPassed = ExpectFinite(actual, "the restored instance", out) && isPassed;
    return ExpectSame(expected, actual, "the restored instance sounds as the saved one", out) &&
           isPassed;
}

bool CheckReloadOrder(CJuceHost& host, const CCheckOptions& options, std::ostream& out)
{
    CSavedSession session;
    if (!SaveSession(host, options, session, out))
        return false;
    auto reopened = Reopen(host, session, out);
    if (reopened == nullptr)
        return false;
    // Then every value the host saved beside the state, written back before the first block.
    for (int index = 0; index < reopened->GetParametersCount(); ++index)
        reopened->SetValue(index, session.hostValues[static_cast<size_t>(index)]);
    const CAudio expected = RenderFromStart(*session.plugin, session.input);
    const CAudio actual = RenderFromStart(*reopened, session.input);
    return ExpectFinite(actual, "the reopened session", out) &&
           ExpectSame(expected, actual, "the reopened session sounds as the saved one", out);
}

} // namespace Corvex::JuceHostCheck
