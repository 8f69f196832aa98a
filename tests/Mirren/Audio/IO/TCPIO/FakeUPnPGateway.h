// A pretend Internet gateway on loopback for the port-mapping tests: a small HTTP server that
// serves the gateway's description and answers the status, external address, add, delete and
// entry actions from a table of its mappings, recording every action it was asked for; or, set
// so, a gateway that must not be used.
// Its discovery hands the library this gateway, so that no search ever goes out to the network.
#pragma once

#include "Mirren/Audio/IO/TCPIO/UPnPDiscovery.h"
#include "Platform/Sockets/Socket.h"
#include "Platform/Sockets/WakeEvent.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO::Testing
{

// One action the gateway was asked for, with its arguments by name.
struct CGatewayAction
{
    std::string name;
    std::map<std::string, std::string> arguments;
};

// What kind of device the fake gateway is. Every kind but Connected accepts each action it is
// asked for (or, Garbage, answers with no fault in it), so that only the client's look at the
// device keeps a mapping from being taken for made.
enum class EGatewayKind
{
    // A router connected to the Internet.
    Connected,
    // A router whose connection status is "Disconnected".
    Disconnected,
    // A router behind another: its external address is a private one.
    PrivateExternalAddress,
    // Its description and every answer are malformed.
    Garbage,
    // A device of another type with no connection service.
    NotAGateway,
    // A connected router that answers the mapping actions (add, delete, entry) with garbage and
    // keeps no mapping.
    GarbageMapping,
};

class CFakeUPnPGateway
{
public:
    static constexpr const char* kExternalAddress = "52.10.20.30";
    static constexpr const char* kPrivateExternalAddress = "192.168.7.2";

    CFakeUPnPGateway()
    {
        listener = Platform::Sockets::CreateListeningSocket(
            "127.0.0.1", 0, 0, Platform::Sockets::SetDefaultSocketOptions);
        port = Platform::Sockets::GetLocalPort(listener);
        thread = std::thread([this] { Serve(); });
    }
    CFakeUPnPGateway(const CFakeUPnPGateway&) = delete;
    CFakeUPnPGateway& operator=(const CFakeUPnPGateway&) = delete;
    ~CFakeUPnPGateway()
    {
        stop.Raise();
        thread.join();
        Platform::Sockets::CloseSocket(listener);
    }

    [[nodiscard]] bool IsListening() const { return port > 0; }
    [[nodiscard]] std::string GetDescriptionURL() const
    {
        return "http://127.0.0.1:" + std::to_string(port) + "/rootDesc.xml";
    }

    // AddPortMapping answers with a fault (error 718) while set.
    void SetRefusing(bool isRefusing) { refusing.store(isRefusing); }
    // AddPortMapping with a lease other than 0 answers with a fault (error 725, only permanent
    // leases) while set.
    void SetPermanentOnly(bool isPermanentOnly) { permanentOnly.store(isPermanentOnly); }
    // Whether the table holds a mapping of the external port for TCP.
    [[nodiscard]] bool HoldsMapping(const std::string& externalPort)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return table.count(externalPort + "/TCP") != 0;
    }
    // Set before the first request.
    void SetKind(EGatewayKind newKind) { kind.store(newKind); }

    [[nodiscard]] std::vector<CGatewayAction> GetActions()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return actions;
    }
    // Only the mapping actions, in order.
    [[nodiscard]] std::vector<CGatewayAction> GetMappingActions()
    {
        std::vector<CGatewayAction> mapping;
        for (const CGatewayAction& action : GetActions())
            if (action.name == "AddPortMapping" || action.name == "DeletePortMapping")
                mapping.push_back(action);
        return mapping;
    }
    // Waits, bounded, for count mapping actions; whether they came.
    [[nodiscard]] bool WaitForMappingActions(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (GetMappingActions().size() < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    void Serve()
    {
        using namespace Platform::Sockets;
        while (WaitReadable(listener, std::chrono::seconds(5), &stop) != SocketStatus::Woken)
        {
            int connection = kInvalidSocket;
            if (AcceptSocket(listener, connection) != SocketStatus::Done)
                continue;
            Answer(connection);
            CloseSocket(connection);
        }
    }

    // Reads one request (headers, then the body its length announces).
    [[nodiscard]] bool ReadRequest(int connection, std::string& request)
    {
        using namespace Platform::Sockets;
        char chunk[4096];
        size_t bodyStart = std::string::npos;
        size_t bodyLength = 0;
        while (request.size() < 1000000)
        {
            if (bodyStart == std::string::npos)
            {
                bodyStart = request.find("\r\n\r\n");
                if (bodyStart != std::string::npos)
                {
                    bodyStart += 4;
                    std::smatch match;
                    static const std::regex kLength("Content-Length: *([0-9]+)", std::regex::icase);
                    const std::string headers = request.substr(0, bodyStart);
                    if (std::regex_search(headers, match, kLength))
                        bodyLength = std::stoul(match[1].str());
                }
            }
            if (bodyStart != std::string::npos && request.size() >= bodyStart + bodyLength)
                return true;
            size_t read = 0;
            if (ReadSocket(connection, chunk, sizeof chunk, std::chrono::seconds(5), &stop, read) !=
                SocketStatus::Done)
                return false;
            request.append(chunk, read);
        }
        return false;
    }

    void Answer(int connection)
    {
        std::string request;
        if (!ReadRequest(connection, request))
            return;
        if (request.rfind("GET ", 0) == 0)
        {
            Reply(connection, "200 OK", Description(kind.load()));
            return;
        }
        CGatewayAction action;
        std::smatch match;
        static const std::regex kAction("SOAPAction: *\"?[^#\"]*#([A-Za-z]+)", std::regex::icase);
        if (std::regex_search(request, match, kAction))
            action.name = match[1].str();
        static const std::regex kArgument("<(New[A-Za-z]+)>([^<]*)</New[A-Za-z]+>");
        for (auto it = std::sregex_iterator(request.begin(), request.end(), kArgument);
             it != std::sregex_iterator(); ++it)
            action.arguments[(*it)[1].str()] = (*it)[2].str();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            actions.push_back(action);
        }
        if (action.name == "AddPortMapping" && refusing.load())
        {
            Reply(connection, "500 Internal Server Error", Fault(718));
            return;
        }
        if (action.name == "AddPortMapping" && permanentOnly.load() &&
            action.arguments["NewLeaseDuration"] != "0")
        {
            Reply(connection, "500 Internal Server Error", Fault(725));
            return;
        }
        const bool isMappingAction = action.name == "AddPortMapping" ||
                                     action.name == "DeletePortMapping" ||
                                     action.name == "GetSpecificPortMappingEntry";
        if (kind.load() == EGatewayKind::Garbage ||
            (kind.load() == EGatewayKind::GarbageMapping && isMappingAction))
        {
            Reply(connection, "200 OK", kGarbage);
            return;
        }
        if (isMappingAction)
        {
            AnswerMapping(connection, action);
            return;
        }
        Reply(connection, "200 OK", Response(action.name, kind.load()));
    }

    // Keeps the table: an add stores the mapping (a renewal replaces it), a delete removes it,
    // an entry request shows it or answers that there is none (error 714).
    void AnswerMapping(int connection, CGatewayAction& action)
    {
        const std::string key =
            action.arguments["NewExternalPort"] + "/" + action.arguments["NewProtocol"];
        std::string values;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (action.name == "AddPortMapping")
                table[key] = action.arguments;
            else if (action.name == "DeletePortMapping")
                table.erase(key);
            else if (table.count(key) == 0)
                values = "none";
            else
                for (const char* name : {"NewInternalPort", "NewInternalClient",
                                         "NewPortMappingDescription", "NewLeaseDuration"})
                    values += std::string("<") + name + ">" + table[key][name] + "</" + name + ">";
        }
        if (values == "none")
        {
            Reply(connection, "500 Internal Server Error", Fault(714));
            return;
        }
        if (action.name == "GetSpecificPortMappingEntry")
            values += "<NewEnabled>1</NewEnabled>";
        Reply(connection, "200 OK",
              Envelope("<u:" + action.name +
                       "Response xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\">" +
                       values + "</u:" + action.name + "Response>"));
    }

    void Reply(int connection, const char* status, const std::string& body)
    {
        const std::string text =
            std::string("HTTP/1.1 ") + status +
            "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        size_t offset = 0;
        while (offset < text.size())
        {
            size_t written = 0;
            if (Platform::Sockets::WriteSocket(connection, text.data() + offset,
                                               text.size() - offset, std::chrono::seconds(5), &stop,
                                               written) != Platform::Sockets::SocketStatus::Done)
                return;
            offset += written;
        }
    }

    static std::string Description(EGatewayKind kind)
    {
        if (kind == EGatewayKind::Garbage)
            return kGarbage;
        if (kind == EGatewayKind::NotAGateway)
            return "<?xml version=\"1.0\"?>"
                   "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                   "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
                   "<deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType>"
                   "<friendlyName>Test media server</friendlyName><serviceList><service>"
                   "<serviceType>urn:schemas-upnp-org:service:ContentDirectory:1</serviceType>"
                   "<serviceId>urn:upnp-org:serviceId:ContentDirectory</serviceId>"
                   "<controlURL>/ctl/ContentDir</controlURL><eventSubURL>/evt/ContentDir"
                   "</eventSubURL><SCPDURL>/ContentDir.xml</SCPDURL></service></serviceList>"
                   "</device></root>";
        return "<?xml version=\"1.0\"?>"
               "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
               "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
               "<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>"
               "<friendlyName>Test gateway</friendlyName><deviceList><device>"
               "<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType><serviceList>"
               "<service><serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1"
               "</serviceType><serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>"
               "<controlURL>/ctl/CommonIfCfg</controlURL><eventSubURL>/evt/CommonIfCfg"
               "</eventSubURL><SCPDURL>/WANCfg.xml</SCPDURL></service></serviceList>"
               "<deviceList><device>"
               "<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>"
               "<serviceList><service>"
               "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
               "<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>"
               "<controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL>"
               "<SCPDURL>/WANIPCn.xml</SCPDURL></service></serviceList>"
               "</device></deviceList></device></deviceList></device></root>";
    }

    static std::string Envelope(const std::string& body)
    {
        return "<?xml version=\"1.0\"?><s:Envelope "
               "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" +
               body + "</s:Body></s:Envelope>";
    }

    static std::string Response(const std::string& action, EGatewayKind kind)
    {
        std::string values;
        if (action == "GetStatusInfo")
            values = std::string("<NewConnectionStatus>") +
                     (kind == EGatewayKind::Disconnected ? "Disconnected" : "Connected") +
                     "</NewConnectionStatus>"
                     "<NewLastConnectionError>ERROR_NONE</NewLastConnectionError>"
                     "<NewUptime>1000</NewUptime>";
        else if (action == "GetExternalIPAddress")
            values = std::string("<NewExternalIPAddress>") +
                     (kind == EGatewayKind::PrivateExternalAddress ? kPrivateExternalAddress
                                                                   : kExternalAddress) +
                     "</NewExternalIPAddress>";
        return Envelope("<u:" + action +
                        "Response xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\">" +
                        values + "</u:" + action + "Response>");
    }

    static std::string Fault(int code)
    {
        return Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError"
                        "</faultstring><detail><UPnPError "
                        "xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                        std::to_string(code) +
                        "</errorCode><errorDescription>ConflictInMappingEntry</errorDescription>"
                        "</UPnPError></detail></s:Fault>");
    }

    // Cut-off tags and stray bytes, with a gateway's words in them and no fault.
    static constexpr const char* kGarbage =
        "<?xml version=\"1.0\"?><root><device><deviceType>urn:schemas-upnp-org:device:"
        "InternetGatewayDevice:1<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1"
        "<controlURL>/ctl/IPConn</service><<\x01\x7f>NewExternalIPAddress>>";

    int listener = Platform::Sockets::kInvalidSocket;
    int port = -1;
    Platform::Sockets::CWakeEvent stop;
    std::thread thread;
    std::atomic<bool> refusing{false};
    std::atomic<bool> permanentOnly{false};
    std::atomic<EGatewayKind> kind{EGatewayKind::Connected};
    std::mutex mutex;
    std::vector<CGatewayAction> actions;
    // The mappings made, by external port and protocol ("8080/TCP").
    std::map<std::string, std::map<std::string, std::string>> table;
};

// Discovery that finds the fake gateway, or nothing, counting its calls; while held, a call
// waits until released, so that a test can see what goes on while a mapping is under way.
class CFakeUPnPDiscovery : public IUPnPDiscovery
{
public:
    // gateway null: no device answers.
    explicit CFakeUPnPDiscovery(CFakeUPnPGateway* gateway) : gateway(gateway) {}

    UPNPDev* Discover() override
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++calls;
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [this] { return !isHeld; });
            --waiting;
        }
        return gateway == nullptr ? nullptr
                                  : MakeUPnPDeviceList(gateway->GetDescriptionURL().c_str());
    }

    void Hold()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        isHeld = true;
    }
    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            isHeld = false;
        }
        changed.notify_all();
    }
    // Whether a call waits while held.
    [[nodiscard]] bool IsCallWaiting()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return waiting > 0;
    }
    [[nodiscard]] int GetCalls()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

private:
    CFakeUPnPGateway* const gateway;
    std::mutex mutex;
    std::condition_variable changed;
    bool isHeld = false;
    int waiting = 0;
    int calls = 0;
};

} // namespace Mirren::Audio::IO::TCPIO::Testing
