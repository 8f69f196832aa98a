// The demonstration's three instances and their routes: how each instance is made, set up for
// its part and started, so that the receiver can be made again in the middle of a run.
#pragma once

#include "tools/vst3-host/HostedInstance.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <array>
#include <cstddef>
#include <ostream>
#include <string>

namespace Corvex::VST3Host
{

struct CNetworkDemoOptions;

inline constexpr size_t kSenderA = 0;
inline constexpr size_t kSenderB = 1;
inline constexpr size_t kReceiver = 2;
// The receiver's master and aux output buses.
inline constexpr Steinberg::int32 kMasterBus = 0;
inline constexpr Steinberg::int32 kAuxBus = 1;
inline constexpr const char* kScope = "Local Machine";

using CDemoInstances = std::array<CHostedInstance, 3>;

struct CRoute
{
    size_t sender;
    // The receiver's network bus, counted from 1; the bus-group branch is one more, since the
    // Self strip is branch 1.
    int bus;
    int port;
    const char* compressionName;
    const char* compressionValue;
};

using CRoutes = std::array<CRoute, 2>;

// "B<bus> ", the start of a network bus's parameter titles.
[[nodiscard]] std::string BusPrefix(int bus);

// What every instance of one run is made from and set up with. Borrows the factory and the
// options for its lifetime. One thread: the host's.
class CDemoSetUp
{
public:
    // A's bus that sends to the stalled peer (see CNetworkDemoOptions::hasStalledPeer).
    static constexpr int kPeerBus = 3;

    CDemoSetUp(Steinberg::IPluginFactory& factory, const Steinberg::TUID classId,
               const CNetworkDemoOptions& options, double sampleRate);

    [[nodiscard]] const CRoutes& GetRoutes() const noexcept { return routes; }
    [[nodiscard]] const CNetworkDemoOptions& GetOptions() const noexcept { return options; }
    [[nodiscard]] int GetPeerPort() const noexcept;

    // False with a message when an automated parameter names no instance of the run.
    [[nodiscard]] bool CheckAutomation(const CDemoInstances& instances,
                                       std::ostream& errors) const;
    // Creates instances[index] (which holds none), sets it up for its part in the run, its
    // automation included, and starts it. False with a message when the plug-in refuses.
    [[nodiscard]] bool Prepare(CDemoInstances& instances, size_t index,
                               std::ostream& errors) const;

private:
    [[nodiscard]] bool SetUpSender(CHostedInstance& sender, const CRoute& route,
                                   std::ostream& errors) const;
    [[nodiscard]] bool SetUpReceiver(CHostedInstance& receiver, std::ostream& errors) const;
    [[nodiscard]] bool Automate(CHostedInstance& instance, std::ostream& errors) const;

    Steinberg::IPluginFactory& factory;
    Steinberg::TUID classId = {};
    const CNetworkDemoOptions& options;
    double sampleRate;
    CRoutes routes;
};

} // namespace Corvex::VST3Host
