// The demonstration's instances: their set-up by parameter titles.
#include "tools/vst3-host/DemoInstances.h"

#include "tools/vst3-host/MixerSettings.h"
#include "tools/vst3-host/NetworkDemo.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;

// A sender's busses: the Self strip and network bus 1.
constexpr int kSenderBusses = 2;
constexpr const char* kUncompressed = "0";
constexpr int32 kSenderOutputBuses = 1;
// The receiver's master and aux outputs.
constexpr int32 kReceiverOutputBuses = 2;

// Bus bus sends to port on this machine.
bool SetUpSend(CHostedInstance& sender, int bus, int port, const char* compression,
               std::ostream& errors)
{
    // The prefix ends in a space, so for bus 3 the titles become "B3 Scope", "B3 Send Port" and so
    // on.
    const std::string prefix = BusPrefix(bus);
    // The chain stops at the first parameter that cannot be set, leaving the later ones untouched.
    return sender.Set(prefix + "Scope", kLocalMachineScope, errors) &&
           sender.Set(prefix + "Send", "1", errors) &&
           sender.Set(prefix + "Send Port", std::to_string(port), errors) &&
           sender.Set(prefix + "Compression", compression, errors);
}
} // namespace

std::string BusPrefix(int bus)
{
    return "B" + std::to_string(bus) + " ";
}

// With firstPort 9000, A sends to port 9000 for the receiver's bus 1 and B to port 9001 for its
// bus 2. The number in a route is the receiver's bus; each sender uses its own bus 1.
CDemoSetUp::CDemoSetUp(IPluginFactory& factory, const TUID classId,
                       const CNetworkDemoOptions& options, double sampleRate)
    : factory(factory), options(options), sampleRate(sampleRate),
      routes{CRoute{kSenderA, 1, options.firstPort, "None", kUncompressed},
             CRoute{kSenderB, 2, options.firstPort + 1, "Lossless", "1"}}
{
    // A TUID is an array, so it is copied and the caller's need not outlive this object. The size
    // is taken from the type because the parameter is only a pointer.
    std::memcpy(this->classId, classId, sizeof(TUID));
}

int CDemoSetUp::GetPeerPort() const noexcept
{
    // The first port after those of the routes: 9000 + 2 = 9002 when firstPort is 9000, so the
    // peer never shares a port with the receiver.
    return options.firstPort + static_cast<int>(routes.size());
}

bool CDemoSetUp::CheckAutomation(const CDemoInstances& instances, std::ostream& errors) const
{
    // Only the instance names are checked here; a wrong title shows up later, when Prepare calls
    // Automate.
    for (const auto& [name, title] : options.automatedParams)
    {
        const bool isKnown = std::any_of(instances.begin(), instances.end(),
                                         [&name](const CHostedInstance& instance)
                                         { return instance.GetName() == name; });
        if (!isKnown)
        {
            errors << "--automate " << name << ":" << title << ": no instance \"" << name
                   << "\" (A, B or C)\n";
            return false;
        }
    }
    return true;
}

bool CDemoSetUp::Prepare(CDemoInstances& instances, size_t index, std::ostream& errors) const
{
    CHostedInstance& instance = instances[index];
    if (!instance.Create(factory, classId, errors))
        return false;
    // The receiver is no route's sender, so for it this search gives end().
    const auto route = std::find_if(routes.begin(), routes.end(),
                                    [index](const CRoute& each) { return each.sender == index; });
    // The receiver is tested first, and the comparison with end() comes before the iterator is
    // used, so an index without a route fails instead of reading past the array.
    const bool isSet = index == kReceiver ? SetUpReceiver(instance, errors)
                                          : route != routes.end() &&
                                                SetUpSender(instance, *route, errors);
    // Parameters and automation are in place before Start, so the instance begins with its full
    // set-up.
    if (!isSet || !Automate(instance, errors))
        return false;
    const int32 outputBuses = index == kReceiver ? kReceiverOutputBuses : kSenderOutputBuses;
    return instance.Start(outputBuses, options.blockSize, sampleRate, errors);
}

// Every sender sends on its bus 1; A sends on its bus 3 to the stalled peer too.
bool CDemoSetUp::SetUpSender(CHostedInstance& sender, const CRoute& route,
                             std::ostream& errors) const
{
    const bool hasPeerRoute = options.hasStalledPeer && route.sender == kSenderA;
    // The Self strip counts as a bus, so reaching network bus 3 takes 3 + 1 = 4 busses; bus 2 then
    // exists but is given no send.
    const int busses = hasPeerRoute ? kPeerBus + 1 : kSenderBusses;
    return sender.Set("Busses", std::to_string(busses), errors) &&
           SetUpSend(sender, 1, route.port, route.compressionValue, errors) &&
           (!hasPeerRoute || SetUpSend(sender, kPeerBus, GetPeerPort(), kUncompressed, errors));
}

// The receiver listens on one bus per route, and the second route's bus also feeds the aux
// output.
bool CDemoSetUp::SetUpReceiver(CHostedInstance& receiver, std::ostream& errors) const
{
    // One for the Self strip plus one for each of the two routes makes 3.
    bool isSet = receiver.Set("Busses", std::to_string(1 + routes.size()), errors) &&
                 receiver.Set("Aux Output", "1", errors);
    for (const CRoute& route : routes)
    {
        const std::string bus = BusPrefix(route.bus);
        // Testing isSet first means that after one refusal the loop still runs on but sets nothing
        // more.
        isSet = isSet && receiver.Set(bus + "Scope", kLocalMachineScope, errors) &&
                receiver.Set(bus + "Receive", "1", errors) &&
                receiver.Set(bus + "Rcv Port", std::to_string(route.port), errors) &&
                // Every instance runs on the one clock of this process: there is no drift to
                // compensate, and the audio arrives as it was sent.
                receiver.Set(bus + "Drift Comp", "0", errors) &&
                receiver.Set(bus + "Rcv Buffer", std::to_string(kReceiveBufferFrames), errors);
    }
    // Branches are numbered from the Self strip, so the second route's network bus 2 is branch 3
    // and the title is "B3->Aux", although the bus's own parameters begin with "B2 ".
    const std::string auxRoute = "B" + std::to_string(routes[1].bus + 1) + "->Aux";
    return isSet && receiver.Set(auxRoute, "1", errors);
}

bool CDemoSetUp::Automate(CHostedInstance& instance, std::ostream& errors) const
{
    instance.SetAutomationPeriodMs(options.automationPeriodMs);
    for (const auto& [name, title] : options.automatedParams)
    {
        // Entries for other instances are passed over silently; a name that fits none of them is
        // reported by CheckAutomation.
        if (name != instance.GetName())
            continue;
        // The message is collected first so that the instance's name can be put before it.
        std::ostringstream message;
        if (!instance.Automate(title, message))
        {
            errors << instance.GetName() << ": " << message.str();
            return false;
        }
    }
    return true;
}

} // namespace Corvex::VST3Host
