// The mapping calls of the gateway protocol, through the MiniUPnP client library.
#include "Mirren/Audio/IO/TCPIO/UPnPPortMapping.h"

#include "Mirren/Audio/IO/TCPIO/UPnPDiscovery.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <algorithm>
#include <cstring>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

constexpr int kAddressBytes = 64;
constexpr const char* kProtocol = "TCP";
// A lease of 0 lasts until deleted.
constexpr const char* kNoExpiry = "0";
// The gateway's fault for a lease it cannot give: it keeps only permanent mappings.
constexpr int kOnlyPermanentLeases = 725;
// The sizes the library writes a mapping entry's fields into, terminators included.
constexpr int kEntryClientBytes = 16;
constexpr int kEntryPortBytes = 6;
constexpr int kEntryDescriptionBytes = 80;
constexpr int kEntryEnabledBytes = 4;
constexpr int kEntryLeaseBytes = 16;
constexpr const char* kUnsetAddress = "unset";
// The library writes at most this many bytes of the external address, terminator included.
constexpr int kExternalAddressBytes = 16;
// UPNP_GetValidIGD's findings. Only a connected gateway with a public external address forwards
// from the Internet: a mapping asked of anything else would look made (a device answering
// garbage reads as accepting) while nothing reaches the receiver.
constexpr int kConnectedGateway = 1;
// A gateway that reports no Internet connection, or a private external address (behind another
// router), or whose status cannot be read.
constexpr int kUnconnectedGateway = 2;

// Which gateways a session may use.
enum class EGatewayNeed
{
    // Mapping: only a connected gateway.
    Connected,
    // Deleting: a gateway that lost its connection still holds what was mapped before.
    AnyState,
};

// The gateway found by discovery, with what the library allocated for it; freed on leaving.
class CGatewaySession
{
public:
    CGatewaySession(IUPnPDiscovery& discovery, EGatewayNeed need) : devices(discovery.Discover())
    {
        std::memset(&urls, 0, sizeof urls);
        std::memset(&data, 0, sizeof data);
        std::strcpy(lanAddress, kUnsetAddress);
        if (devices == nullptr)
            return;
        const int found = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, kAddressBytes);
        // The library allocates the addresses for any device it found, usable or not.
        hasUrls = found > 0;
        isUsable = found == kConnectedGateway ||
                   (found == kUnconnectedGateway && need == EGatewayNeed::AnyState);
    }
    CGatewaySession(const CGatewaySession&) = delete;
    CGatewaySession& operator=(const CGatewaySession&) = delete;
    ~CGatewaySession()
    {
        if (hasUrls)
            FreeUPNPUrls(&urls);
        if (devices != nullptr)
            freeUPNPDevlist(devices);
    }

    [[nodiscard]] bool IsUsable() const noexcept { return isUsable; }
    [[nodiscard]] const char* GetControlURL() const noexcept { return urls.controlURL; }
    [[nodiscard]] const char* GetServiceType() const noexcept { return data.first.servicetype; }
    [[nodiscard]] const char* GetLanAddress() const noexcept { return lanAddress; }

private:
    UPNPDev* devices = nullptr;
    UPNPUrls urls;
    IGDdatas data;
    char lanAddress[kAddressBytes];
    bool hasUrls = false;
    bool isUsable = false;
};

// Whether the gateway holds the mapping of externalPort, enabled and pointing at internalPort of
// this machine: the library reads an answer without a fault as success, whatever else it holds.
[[nodiscard]] bool IsMappingShown(const CGatewaySession& gateway, const char* internalPort,
                                  const char* externalPort, const char* protocol)
{
    char client[kEntryClientBytes] = {};
    char port[kEntryPortBytes] = {};
    char description[kEntryDescriptionBytes] = {};
    char enabled[kEntryEnabledBytes] = {};
    char lease[kEntryLeaseBytes] = {};
    if (UPNP_GetSpecificPortMappingEntry(gateway.GetControlURL(), gateway.GetServiceType(),
                                         externalPort, protocol, nullptr, client, port,
                                         description, enabled, lease) != UPNPCOMMAND_SUCCESS)
        return false;
    return std::strcmp(client, gateway.GetLanAddress()) == 0 &&
           std::strcmp(port, internalPort) == 0 && std::strcmp(enabled, "0") != 0;
}

} // namespace

bool AddUPnPPortMapping(IUPnPDiscovery& discovery, const char* internalPort,
                        const char* externalPort, const char* protocol, const char* description,
                        std::string* address, int leaseSeconds)
{
    const CGatewaySession gateway(discovery, EGatewayNeed::Connected);
    if (!gateway.IsUsable())
        return false;
    const std::string lease = std::to_string(std::max(leaseSeconds, 0));
    int result = UPNP_AddPortMapping(gateway.GetControlURL(), gateway.GetServiceType(),
                                     externalPort, internalPort, gateway.GetLanAddress(),
                                     description, protocol, nullptr, lease.c_str());
    if (result == kOnlyPermanentLeases)
        result = UPNP_AddPortMapping(gateway.GetControlURL(), gateway.GetServiceType(),
                                     externalPort, internalPort, gateway.GetLanAddress(),
                                     description, protocol, nullptr, kNoExpiry);
    if (result != UPNPCOMMAND_SUCCESS ||
        !IsMappingShown(gateway, internalPort, externalPort, protocol))
        return false;
    if (address != nullptr)
    {
        char external[kExternalAddressBytes] = {};
        address->clear();
        if (UPNP_GetExternalIPAddress(gateway.GetControlURL(), gateway.GetServiceType(),
                                      external) == UPNPCOMMAND_SUCCESS)
        {
            external[kExternalAddressBytes - 1] = '\0';
            *address = external;
        }
    }
    return true;
}

bool DeleteUPnPPortMapping(IUPnPDiscovery& discovery, const char*, const char* externalPort,
                           const char* protocol)
{
    const CGatewaySession gateway(discovery, EGatewayNeed::AnyState);
    if (!gateway.IsUsable())
        return false;
    return UPNP_DeletePortMapping(gateway.GetControlURL(), gateway.GetServiceType(), externalPort,
                                  protocol, nullptr) == UPNPCOMMAND_SUCCESS;
}

CUPnPPortMapping::CUPnPPortMapping(int port, const char* description, IUPnPDiscovery* discovery,
                                   int leaseSeconds)
    : discovery(discovery != nullptr ? *discovery : CNetworkUPnPDiscovery::GetInstance()),
      portText(std::to_string(port)), description(description != nullptr ? description : ""),
      leaseSeconds(std::max(leaseSeconds, 1))
{
    Map(std::chrono::steady_clock::now());
}

void CUPnPPortMapping::Map(std::chrono::steady_clock::time_point now)
{
    isMapped = AddUPnPPortMapping(discovery, portText.c_str(), portText.c_str(), kProtocol,
                                  description.c_str(), &externalAddress, leaseSeconds);
    if (!isMapped)
        externalAddress.clear();
    wasMapped = wasMapped || isMapped;
    // Half the lease leaves the other half for a renewal that meets a busy gateway.
    renewalTime = wasMapped ? now + std::chrono::milliseconds(int64_t{leaseSeconds} * 500)
                            : std::chrono::steady_clock::time_point::max();
}

bool CUPnPPortMapping::RenewIfDue(std::chrono::steady_clock::time_point now)
{
    if (now < renewalTime)
        return false;
    Map(now);
    return true;
}

CUPnPPortMapping::~CUPnPPortMapping()
{
    // A mapping whose renewal failed may still stand on the gateway until its lease ends.
    if (!wasMapped)
        return;
    static_cast<void>(
        DeleteUPnPPortMapping(discovery, portText.c_str(), portText.c_str(), kProtocol));
    isMapped = false;
}

} // namespace Mirren::Audio::IO::TCPIO
