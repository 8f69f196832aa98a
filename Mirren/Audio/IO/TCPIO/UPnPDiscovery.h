// How the port mapping finds the Internet gateway: by default a search on the local network;
// tests hand the library a gateway of their own instead, so that nothing leaves the machine.
#pragma once

struct UPNPDev;

namespace Mirren::Audio::IO::TCPIO
{

// Called on the receive filter's worker, once per mapping or deletion; may block.
class IUPnPDiscovery
{
public:
    // A device list the caller frees with freeUPNPDevlist; null when no device answered.
    [[nodiscard]] virtual UPNPDev* Discover() = 0;
    virtual ~IUPnPDiscovery() {}
};

// The search on the network: the default multicast interface, no minissdpd, any local port,
// IPv4, TTL 2, and 2 s for the answers to each search. The library searches for the gateway
// device, then each connection service, then any root device, stopping at the first search that
// is answered: 2 s with a gateway on the network, 8 s when nothing answers.
class CNetworkUPnPDiscovery : public IUPnPDiscovery
{
public:
    [[nodiscard]] UPNPDev* Discover() override;
    // The process's instance.
    [[nodiscard]] static CNetworkUPnPDiscovery& GetInstance();
};

// Not RT: a list of one device whose description lies at descriptionURL, in the form the
// library frees; null when descriptionURL is null or memory runs out.
[[nodiscard]] UPNPDev* MakeUPnPDeviceList(const char* descriptionURL);

} // namespace Mirren::Audio::IO::TCPIO
