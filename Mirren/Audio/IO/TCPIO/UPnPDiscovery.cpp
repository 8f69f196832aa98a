// The gateway search on the network, and device lists built by hand for a known gateway.
#include "Mirren/Audio/IO/TCPIO/UPnPDiscovery.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpdev.h>

#include <cstdlib>
#include <cstring>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

// Milliseconds to wait for the gateways' answers.
constexpr int kDiscoveryDelayMs = 2000;
// Hops a discovery packet may take: the gateway is on the local network.
constexpr unsigned char kDiscoveryTTL = 2;
constexpr const char* kGatewayType = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";

} // namespace

UPNPDev* CNetworkUPnPDiscovery::Discover()
{
    int error = 0;
    return upnpDiscover(kDiscoveryDelayMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, kDiscoveryTTL,
                        &error);
}

CNetworkUPnPDiscovery& CNetworkUPnPDiscovery::GetInstance()
{
    static CNetworkUPnPDiscovery instance;
    return instance;
}

UPNPDev* MakeUPnPDeviceList(const char* descriptionURL)
{
    if (descriptionURL == nullptr)
        return nullptr;
    // The library frees each device with one free(): the texts live in the block's tail, as in
    // the lists it builds itself.
    const size_t urlBytes = std::strlen(descriptionURL) + 1;
    const size_t typeBytes = std::strlen(kGatewayType) + 1;
    auto* device =
        static_cast<UPNPDev*>(std::calloc(1, sizeof(UPNPDev) + urlBytes + typeBytes + 1));
    if (device == nullptr)
        return nullptr;
    char* texts = reinterpret_cast<char*>(device) + sizeof(UPNPDev);
    std::memcpy(texts, descriptionURL, urlBytes);
    std::memcpy(texts + urlBytes, kGatewayType, typeBytes);
    device->descURL = texts;
    device->st = texts + urlBytes;
    device->usn = texts + urlBytes + typeBytes;
    return device;
}

} // namespace Mirren::Audio::IO::TCPIO
