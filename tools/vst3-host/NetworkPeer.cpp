// The offline host's instance as one end of a route: set up as a user sets it, read as a VST3
// host reads it.
#include "tools/vst3-host/NetworkPeer.h"

#include "tools/vst3-host/BusHostName.h"
#include "tools/vst3-host/DemoInstances.h"
#include "tools/vst3-host/MixerSettings.h"

#include <iomanip>
#include <span>

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;

// Drives one hosted plug-in instance as the sending or the receiving end of a route, using only
// its state strings and its titled parameters. Prepare has to come first: it creates the instance,
// sets up one bus, starts processing and stores the bus number and the role. Process and GetMaster
// then hand each block straight to the instance, while PrintReadings builds its parameter titles
// from the stored bus and role.
constexpr int32 kOutputBuses = 1;
// The receiver's outputs that a user watches, by the end of their titles; those the plug-in does
// not publish read "n/a".
constexpr const char* kReceiverReadings[] = {"Network Latency", "Buffer Level", "Drop Outs",
                                             "Drift"};
constexpr const char* kSenderReadings[] = {"Round Trip"};

} // namespace

bool CHostedPeer::Prepare(const CNetworkPeerOptions& options, bool isSending, double sampleRate,
                          std::ostream& errors)
{
    bus = options.bus;
    isSender = isSending;
    TUID classId = {};
    if (!FindEffectClass(factory, classId))
    {
        errors << "the module has no audio effect class\n";
        return false;
    }
    CMixerStrings strings;
    strings.bus = options.bus;
    strings.nickname = options.nickname;
    if (isSender)
        strings.host = options.host;
    const std::string prefix = BusPrefix(options.bus);
    // The chain stops at the first refusal, so nothing later is set. A receiver without a nickname
    // has no strings of its own and skips SetBusStrings. Busses gets one more than the bus number:
    // bus 1 gives "2".
    if (!instance.Create(factory, classId, errors) ||
        ((isSender || strings.nickname) &&
         !SetBusStrings(instance.GetPlugin(), strings, errors)) ||
        !instance.Set("Busses", std::to_string(options.bus + 1), errors) ||
        !instance.Set(prefix + "Scope", kNetworkScope, errors))
        return false;
    // Each role sets only its own parameters. A refused value ends the chain, and Start below is
    // then not reached.
    const bool isSet =
        isSender
            ? instance.Set(prefix + "Send", "1", errors) &&
                  instance.Set(prefix + "Send Port", std::to_string(options.port), errors) &&
                  instance.Set(prefix + "Compression", std::to_string(options.compression),
                               errors)
            : instance.Set(prefix + "Receive", "1", errors) &&
                  instance.Set(prefix + "Rcv Port", std::to_string(options.port), errors) &&
                  instance.Set(prefix + "Rcv Buffer",
                               std::to_string(options.receiveBufferFrames), errors) &&
                  instance.Set(prefix + "UPnP Redirect", options.isUPnPOn ? "1" : "0", errors) &&
                  instance.Set(prefix + "Drift Comp", options.isDriftCompOn ? "1" : "0", errors);
    return isSet && instance.Start(kOutputBuses, options.blockSize, sampleRate, errors);
}

int CHostedPeer::GetMasterChannels() const
{
    return instance.GetOutputChannels(kMasterBus);
}

const float* CHostedPeer::GetMaster(int channel) const
{
    return instance.GetOutput(kMasterBus, channel);
}

void CHostedPeer::Process(int frames, int64_t position)
{
    instance.Process(frames, position);
}

void CHostedPeer::PrintReadings(std::ostream& out)
{
    const std::string prefix = BusPrefix(bus);
    out << std::fixed << std::setprecision(1) << prefix << "Latency "
        << FormatReading(instance.ReadParameter(kOutputPrefix + prefix + "Latency")) << " ms";
    // The two arrays differ in length and would decay to pointers in the conditional, which the
    // loop cannot range over; as spans both branches have one type.
    for (const char* title : isSender ? std::span<const char* const>(kSenderReadings)
                                      : std::span<const char* const>(kReceiverReadings))
        out << ", " << title << " "
            << FormatReading(instance.ReadParameter(kOutputPrefix + prefix, title));
}

} // namespace Corvex::VST3Host
