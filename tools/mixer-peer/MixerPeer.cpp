// The product's core as one end of a route: made, set and read as the product's plug-in is.
#include "tools/mixer-peer/MixerPeer.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "PluginsFilters/NetMixer.h"
#include "tools/vst3-host/MixerSettings.h"
#include "tools/vst3-host/MixerStateStrings.h"

#include <cmath>
#include <iomanip>
#include <memory>

namespace Corvex::MixerPeer
{
namespace
{
using Mirren::Audio::Plugin::IAudioProcessor;
using VST3Host::CNetworkPeerOptions;
using VST3Host::FormatReading;

// The root of the mixer's state document, as the plug-in writes it for its hosts.
constexpr const char* kStateRoot = "Preset";
// The receiver's read-outs that the status line shows, by the end of their names.
constexpr const char* kReceiverReadings[] = {"Network Latency", "Buffer Level", "Drop Outs",
                                             "Drift"};

// Buses count from 1 here: bus 1 gives "B1 ", whose trailing space lets callers append the rest,
// as in "B1 Send Port".
std::string BusPrefix(int bus)
{
    return "B" + std::to_string(bus) + " ";
}

// A missing text prints as n/a without quotes and an empty one as "", so the two stay apart.
std::string Quoted(const std::optional<std::string>& text)
{
    return text ? "\"" + *text + "\"" : "n/a";
}

// A new array's text, released here.
std::string TakeText(const char* text)
{
    const std::unique_ptr<const char[]> owned(text);
    return owned != nullptr ? std::string(owned.get()) : std::string();
}
} // namespace

CMixerPeer::CMixerPeer() = default;

CMixerPeer::~CMixerPeer() = default;

// Sets the strings by a round trip through the plug-in's state: it is serialized to XML text,
// SetMixerStrings edits that text, and the result is parsed and loaded back. The plug-in is handed
// nothing until the edited text has parsed.
bool CMixerPeer::SetStrings(const CNetworkPeerOptions& options, bool isSending,
                            std::ostream& errors)
{
    VST3Host::CMixerStrings strings;
    strings.bus = options.bus;
    strings.nickname = options.nickname;
    if (isSending)
        strings.host = options.host;
    // With neither string given there is nothing to change, so the state is not touched. A
    // receiver gets no host above, so for it the nickname alone decides.
    if (!strings.host && !strings.nickname)
        return true;
    Mirren::Serialization::CXmlDataObject given(kStateRoot);
    char* rawText = nullptr;
    if (!GetPlugin().Serialize(given) || !given.ToText(rawText) || rawText == nullptr)
    {
        errors << "the mixer gives no state to set its strings in\n";
        return false;
    }
    std::string text = TakeText(rawText);
    if (!VST3Host::SetMixerStrings(text, strings, errors))
        return false;
    Mirren::Serialization::CXmlDataObject taken(kStateRoot);
    if (!taken.Parse(text.c_str()) || !GetPlugin().DeSerialize(taken))
    {
        errors << "the mixer refuses its state with the strings set\n";
        return false;
    }
    return true;
}

// Looks the parameter up by its exact name, because SetInputParamValue takes an index; the first
// match wins. A null parameter list and an unknown name end in the same error. The value is passed
// on without a range check here.
bool CMixerPeer::Set(const std::string& name, double value, std::ostream& errors)
{
    IAudioProcessor::Parameters* parameters = GetProcessor().GetParameters();
    for (int index = 0; parameters != nullptr && index < parameters->GetCount(); ++index)
    {
        if (name == parameters->GetAt(index).GetInfo().GetName())
        {
            GetProcessor().SetInputParamValue(index, value);
            return true;
        }
    }
    errors << "the mixer has no parameter \"" << name << "\"\n";
    return false;
}

// Create must come first, since the later steps reach the plug-in and its processor through it.
// PrintReadings later relies on the bus and isSender kept here. A failure returns at once and
// leaves the settings already made in place.
bool CMixerPeer::Prepare(const CNetworkPeerOptions& options, bool isSending, double sampleRate,
                         std::ostream& errors)
{
    bus = options.bus;
    isSender = isSending;
    if (!Create(errors))
        return false;
    // The strings go in before the first set-up, which then keeps them, as a session restored
    // by a host; the values are chosen after it, as a user does.
    if (!SetStrings(options, isSending, errors) ||
        !Start(options.blockSize, sampleRate, errors))
        return false;
    const std::string prefix = BusPrefix(bus);
    // "Busses" goes in before the bus's own parameters, as one more than the bus: 2 for bus 1, 4
    // for bus 3. kNetworkScope is text, so it is converted to the number that Set takes.
    const bool isSet = Set("Busses", bus + 1, errors) &&
                       Set(prefix + "Scope", std::stod(VST3Host::kNetworkScope), errors);
    if (!isSet)
        return false;
    // The && chain stops at the first failure, so "Send" is switched on last and only once the
    // port and compression are set.
    if (isSending)
        return Set(prefix + "Send Port", options.port, errors) &&
               Set(prefix + "Compression", options.compression, errors) &&
               Set(prefix + "Send", 1.0, errors);
    // "Receive" likewise comes last, after the port, the buffer and the two switches, which go in
    // as 1.0 for on and 0.0 for off.
    return Set(prefix + "Rcv Port", options.port, errors) &&
           Set(prefix + "Rcv Buffer", options.receiveBufferFrames, errors) &&
           Set(prefix + "UPnP Redirect", options.isUPnPOn ? 1.0 : 0.0, errors) &&
           Set(prefix + "Drift Comp", options.isDriftCompOn ? 1.0 : 0.0, errors) &&
           Set(prefix + "Receive", 1.0, errors);
}

std::optional<double> CMixerPeer::ReadParameter(const std::string& name)
{
    IAudioProcessor::Parameters* parameters = GetProcessor().GetParameters();
    for (int index = 0; parameters != nullptr && index < parameters->GetCount(); ++index)
    {
        if (name == parameters->GetAt(index).GetInfo().GetName())
            return parameters->GetAt(index).GetValue();
    }
    return std::nullopt;
}

// Names and values are two lists matched by index, so both must come from the same group, and the
// loop ends at the shorter one rather than read a value that is not there.
std::optional<double> CMixerPeer::ReadOutput(const std::string& name, bool isSecondGroup)
{
    const Mirren::Audio::DSP::IFilter* core = GetPlugin().GetInternals().GetCore();
    const auto& infos =
        isSecondGroup ? core->GetSecondOutputParamsInfo() : core->GetOutputParamsInfo();
    const auto& values =
        isSecondGroup ? core->GetSecondOutputParamsValues() : core->GetOutputParamsValues();
    for (int index = 0; index < infos.GetCount() && index < values.GetCount(); ++index)
    {
        if (name == infos.GetAt(index).GetName())
            return values.GetAt(index);
    }
    return std::nullopt;
}

std::optional<double> CMixerPeer::ReadReceiverOutput(const std::string& name, std::string* text)
{
    const auto* mixer = dynamic_cast<const PluginsFilters::CNetMixer*>(
        GetPlugin().GetInternals().GetCore());
    // Buses count from 1 and GetReceiveFilter from 0, so bus 1 asks for filter 0. A core of
    // another type or a null filter gives no reading.
    const Mirren::Audio::DSP::IFilter* receiver =
        mixer != nullptr ? mixer->GetReceiveFilter(bus - 1) : nullptr;
    if (receiver == nullptr)
        return std::nullopt;
    const auto& infos = receiver->GetOutputParamsInfo();
    const auto& values = receiver->GetOutputParamsValues();
    for (int index = 0; index < infos.GetCount() && index < values.GetCount(); ++index)
    {
        const auto& info = infos.GetAt(index);
        if (name != info.GetName())
            continue;
        const double value = values.GetAt(index);
        // The caller's text stays as it was when the output has no converter or no name matches.
        if (text != nullptr && info.GetValueToText() != nullptr)
        {
            char* written = nullptr;
            info.GetValueToText()->ValueToText(value, &written);
            *text = TakeText(written);
        }
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> CMixerPeer::ReadString(const std::string& name, int occurrence)
{
    auto& internals = GetPlugin().GetInternals();
    // The outputs are updated before the strings are read; the result is dropped, so the search
    // goes ahead whatever the update answers.
    static_cast<void>(internals.UpdateOutputs(true));
    auto& strings = internals.GetOutputStrings();
    for (int index = 0; index < strings.GetCount(); ++index)
    {
        auto& text = strings.GetFactory(index);
        // The count goes down only on a matching name, because && tests the name first. With
        // occurrence 2, the first match sees 2, the second 1 and the third 0, which is returned.
        if (name == text.GetInfo().GetName() && occurrence-- == 0)
            return TakeText(text.GetValueAsText());
    }
    return std::nullopt;
}

void CMixerPeer::PrintReadings(std::ostream& out)
{
    const std::string prefix = BusPrefix(bus);
    out << std::fixed << std::setprecision(1);
    if (isSender)
    {
        // The sending row's latency: how late the receiver plays what the bus sends. Every
        // bus's sender names its string alike: the bus's is the bus-th.
        out << prefix << "Send Latency " << FormatReading(ReadOutput(prefix + "Send Latency", true))
            << " ms, Sending To " << Quoted(ReadString("Sending To", bus - 1));
        return;
    }
    out << prefix << "Latency " << FormatReading(ReadOutput(prefix + "Latency")) << " ms";
    for (const char* name : kReceiverReadings)
        out << ", " << name << " " << FormatReading(ReadReceiverOutput(name));
    out << ", Receiving From " << Quoted(ReadString(prefix + "Receiving From"));
    std::string upnpText;
    const std::optional<double> upnpStatus = ReadReceiverOutput("uPnP Status", &upnpText);
    out << ", uPnP Status ";
    // The status is rounded to a whole number, which the one-decimal format set above does not
    // affect: 2.0 prints as 2.
    if (upnpStatus)
        out << std::llround(*upnpStatus) << " \"" << upnpText << "\"";
    else
        out << "n/a";
    out << ", External IP " << Quoted(ReadString(prefix + "External IP"));
}

} // namespace Corvex::MixerPeer
