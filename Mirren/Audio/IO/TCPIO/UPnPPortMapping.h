// A TCP port forwarded by the Internet gateway for as long as the object lives, so that senders
// on the Internet reach a receive filter, with the external address the gateway reports.
#pragma once

#include <chrono>
#include <string>

namespace Mirren::Audio::IO::TCPIO
{

class IUPnPDiscovery;

// The lease a mapping is asked for. Its owner renews it at half the lease while it runs, so a
// host that ends without deleting it (a crash) leaves the port forwarded for at most an hour.
inline constexpr int kUPnPLeaseSeconds = 3600;

// Not RT, blocking: every call discovers the gateway and talks to it. The search takes 2 s when a
// gateway answers and up to 8 s when none does (CNetworkUPnPDiscovery); each request to the
// gateway then waits at most the library's own timeout (5 s with libminiupnpc 2.2.4), so a
// gateway that answers the search and then holds its description fails the mapping in about 7 s.
// Built, used and destroyed on one worker thread.
class CUPnPPortMapping
{
public:
    // Maps port to the same external port for TCP under description for leaseSeconds;
    // discovery null searches the network. Whether it worked shows in IsMapped.
    CUPnPPortMapping(int port, const char* description, IUPnPDiscovery* discovery = nullptr,
                     int leaseSeconds = kUPnPLeaseSeconds);
    CUPnPPortMapping(const CUPnPPortMapping&) = delete;
    CUPnPPortMapping& operator=(const CUPnPPortMapping&) = delete;
    // Deletes the mapping when it was ever made.
    ~CUPnPPortMapping();

    // Once half the lease has passed since the mapping was last made, asks for it again, which
    // starts its lease over; IsMapped and the address then follow the answer (a failed renewal
    // is tried again half a lease later). A mapping never made is not tried again. True when
    // the gateway was asked.
    bool RenewIfDue(std::chrono::steady_clock::time_point now);
    // When RenewIfDue next asks; the far future for a mapping never made.
    [[nodiscard]] std::chrono::steady_clock::time_point GetRenewalTime() const noexcept
    {
        return renewalTime;
    }

    [[nodiscard]] bool IsMapped() const noexcept { return isMapped; }
    // Empty unless the mapping worked and the gateway told its address.
    [[nodiscard]] const std::string& GetExternalAddress() const noexcept { return externalAddress; }

private:
    void Map(std::chrono::steady_clock::time_point now);

    IUPnPDiscovery& discovery;
    const std::string portText;
    const std::string description;
    const int leaseSeconds;
    std::string externalAddress;
    std::chrono::steady_clock::time_point renewalTime =
        std::chrono::steady_clock::time_point::max();
    bool isMapped = false;
    bool wasMapped = false;
};

// Maps externalPort on the gateway to internalPort of this machine's address on the gateway's
// network for leaseSeconds (a gateway that keeps only permanent mappings gets one without
// expiry). Only a gateway that is connected to the Internet with a public external address is
// asked: a mapping on any other device forwards nothing from the Internet. The mapping counts as
// made only when the gateway then shows it, pointing at this machine's port: a device answering
// garbage reads as accepting. True on success; then address (when given) holds the gateway's
// external address, empty when it did not tell.
[[nodiscard]] bool AddUPnPPortMapping(IUPnPDiscovery& discovery, const char* internalPort,
                                      const char* externalPort, const char* protocol,
                                      const char* description, std::string* address,
                                      int leaseSeconds = kUPnPLeaseSeconds);
// Deletes the mapping of externalPort; internalPort is not part of the request. A gateway that
// has lost its Internet connection is asked too: it still holds the mapping. True on success.
[[nodiscard]] bool DeleteUPnPPortMapping(IUPnPDiscovery& discovery, const char* internalPort,
                                         const char* externalPort, const char* protocol);

} // namespace Mirren::Audio::IO::TCPIO
