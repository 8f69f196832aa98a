// A TCP port forwarded by the Internet gateway for as long as the object lives, so that senders
// on the Internet reach a receive filter, with the external address the gateway reports.
#pragma once

#include <string>

namespace Mirren::Audio::IO::TCPIO
{

class IUPnPDiscovery;

// Not RT, blocking: every call discovers the gateway and talks to it. The search takes 2 s when a
// gateway answers and up to 8 s when none does (CNetworkUPnPDiscovery); each request to the
// gateway then waits at most the library's own timeout (5 s with libminiupnpc 2.2.4), so a
// gateway that answers the search and then holds its description fails the mapping in about 7 s.
// Built, used and destroyed on one worker thread.
class CUPnPPortMapping
{
public:
    // Maps port to the same external port for TCP under description; discovery null searches
    // the network. Whether it worked shows in IsMapped.
    CUPnPPortMapping(int port, const char* description, IUPnPDiscovery* discovery = nullptr);
    CUPnPPortMapping(const CUPnPPortMapping&) = delete;
    CUPnPPortMapping& operator=(const CUPnPPortMapping&) = delete;
    // Deletes the mapping when it was made.
    ~CUPnPPortMapping();

    [[nodiscard]] bool IsMapped() const noexcept { return isMapped; }
    // Empty unless the mapping worked and the gateway told its address.
    [[nodiscard]] const std::string& GetExternalAddress() const noexcept { return externalAddress; }

private:
    IUPnPDiscovery& discovery;
    const std::string portText;
    std::string externalAddress;
    bool isMapped = false;
};

// Maps externalPort on the gateway to internalPort of this machine's address on the gateway's
// network, with no expiry. Only a gateway that is connected to the Internet with a public
// external address is asked: a mapping on any other device forwards nothing from the Internet.
// True on success; then address (when given) holds the gateway's external address, empty when
// it did not tell.
[[nodiscard]] bool AddUPnPPortMapping(IUPnPDiscovery& discovery, const char* internalPort,
                                      const char* externalPort, const char* protocol,
                                      const char* description, std::string* address);
// Deletes the mapping of externalPort; internalPort is not part of the request. A gateway that
// has lost its Internet connection is asked too: it still holds the mapping. True on success.
[[nodiscard]] bool DeleteUPnPPortMapping(IUPnPDiscovery& discovery, const char* internalPort,
                                         const char* externalPort, const char* protocol);

} // namespace Mirren::Audio::IO::TCPIO
