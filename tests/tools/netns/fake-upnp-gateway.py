#!/usr/bin/env python3
"""A pretend home-router Internet gateway for the two-host network tests (tests only).

Run inside a test namespace and bound to one address, it is found the way a real gateway is:
it answers SSDP searches (multicast 239.255.255.250:1900, joined on that address's interface),
serves a minimal gateway description over HTTP on that address, and answers the connection
service's SOAP actions, keeping a table of port mappings and refusing what a router refuses.
Every SSDP search and every action is logged on stdout as one line, so that a test can check
what the client asked for, e.g.

    AddPortMapping TCP 8010 -> 10.200.0.2:8010 "desc" lease 0
    DeletePortMapping TCP 8010
    DeletePortMapping TCP 8010 error 714 NoSuchEntryInArray

The first line is "READY <description URL>", once both the SSDP and the HTTP sockets listen.

Modes for the failure tests:
    normal   behaves as a router does
    garbage  answers SSDP, then serves a malformed description and answers SOAP with garbage
    slow     answers SSDP at once, then holds every HTTP answer for --delay seconds, longer than
             the client's receive timeouts (a late SSDP answer is what silent tests)
    silent   never answers SSDP (the HTTP side still listens, for a client told the address)
"""

import argparse
import http.server
import re
import signal
import socket
import struct
import sys
import threading
import xml.etree.ElementTree as ElementTree

SSDP_GROUP = "239.255.255.250"
SSDP_PORT = 1900
DEVICE_UUID = "uuid:c0a7e000-0000-4000-8000-00000000c0de"
SERVER_HEADER = "Linux/6 UPnP/1.1 CorvexTestGateway/1.0"
GATEWAY_TYPE = "urn:schemas-upnp-org:device:InternetGatewayDevice:1"
WAN_DEVICE_TYPE = "urn:schemas-upnp-org:device:WANDevice:1"
CONNECTION_DEVICE_TYPE = "urn:schemas-upnp-org:device:WANConnectionDevice:1"
IP_CONNECTION_TYPE = "urn:schemas-upnp-org:service:WANIPConnection:1"
COMMON_CONFIG_TYPE = "urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1"
# The search targets this gateway answers for, each with the USN it announces.
SEARCH_TARGETS = {
    "upnp:rootdevice": DEVICE_UUID + "::upnp:rootdevice",
    GATEWAY_TYPE: DEVICE_UUID + "::" + GATEWAY_TYPE,
    WAN_DEVICE_TYPE: DEVICE_UUID + "::" + WAN_DEVICE_TYPE,
    CONNECTION_DEVICE_TYPE: DEVICE_UUID + "::" + CONNECTION_DEVICE_TYPE,
    IP_CONNECTION_TYPE: DEVICE_UUID + "::" + IP_CONNECTION_TYPE,
    COMMON_CONFIG_TYPE: DEVICE_UUID + "::" + COMMON_CONFIG_TYPE,
    DEVICE_UUID: DEVICE_UUID,
}
DESCRIPTION_PATH = "/rootDesc.xml"
IP_CONNECTION_CONTROL = "/ctl/IPConn"
COMMON_CONFIG_CONTROL = "/ctl/CommonIfCfg"

DESCRIPTION = f"""<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">
<specVersion><major>1</major><minor>0</minor></specVersion>
<device>
<deviceType>{GATEWAY_TYPE}</deviceType>
<friendlyName>Test gateway</friendlyName>
<manufacturer>Corvex tests</manufacturer>
<modelName>Fake gateway</modelName>
<UDN>{DEVICE_UUID}</UDN>
<serviceList><service>
<serviceType>urn:schemas-upnp-org:service:Layer3Forwarding:1</serviceType>
<serviceId>urn:upnp-org:serviceId:L3Forwarding1</serviceId>
<controlURL>/ctl/L3F</controlURL><eventSubURL>/evt/L3F</eventSubURL><SCPDURL>/L3F.xml</SCPDURL>
</service></serviceList>
<deviceList><device>
<deviceType>{WAN_DEVICE_TYPE}</deviceType>
<friendlyName>WAN device</friendlyName>
<UDN>{DEVICE_UUID}-wan</UDN>
<serviceList><service>
<serviceType>{COMMON_CONFIG_TYPE}</serviceType>
<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>
<controlURL>{COMMON_CONFIG_CONTROL}</controlURL><eventSubURL>/evt/CommonIfCfg</eventSubURL>
<SCPDURL>/WANCfg.xml</SCPDURL>
</service></serviceList>
<deviceList><device>
<deviceType>{CONNECTION_DEVICE_TYPE}</deviceType>
<friendlyName>WAN connection device</friendlyName>
<UDN>{DEVICE_UUID}-conn</UDN>
<serviceList><service>
<serviceType>{IP_CONNECTION_TYPE}</serviceType>
<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>
<controlURL>{IP_CONNECTION_CONTROL}</controlURL><eventSubURL>/evt/IPConn</eventSubURL>
<SCPDURL>/WANIPCn.xml</SCPDURL>
</service></serviceList>
</device></deviceList>
</device></deviceList>
</device>
</root>
"""

# A service description with no actions listed: clients of the gateway protocol do not read it.
SERVICE_DESCRIPTION = """<?xml version="1.0"?>
<scpd xmlns="urn:schemas-upnp-org:service-1-0">
<specVersion><major>1</major><minor>0</minor></specVersion>
<actionList></actionList><serviceStateTable></serviceStateTable>
</scpd>
"""

# Malformed, yet close enough to a gateway's description that a lenient parser finds the
# services and goes on to their control addresses: tags cut off, an unknown entity, stray bytes.
GARBAGE_DESCRIPTION = (
    '<?xml version="1.0"?>\n<root xmlns="urn:schemas-upnp-org:device-1-0"><device>'
    f"<deviceType>{GATEWAY_TYPE}</deviceType><friendlyName>&broken;</friendlyName>"
    f"<deviceList><device><deviceType>{WAN_DEVICE_TYPE}<deviceType><serviceList><service>"
    f"<serviceType>{COMMON_CONFIG_TYPE}</serviceType><controlURL>{COMMON_CONFIG_CONTROL}"
    f"</service><deviceList><device><serviceList><service><serviceType>{IP_CONNECTION_TYPE}"
    f"</serviceType><controlURL>{IP_CONNECTION_CONTROL}</controlURL></service>"
    "<</>\x01\x02\xff garbage </root></device"
)
GARBAGE_SOAP = "<?xml version=\"1.0\"?><s:Envelope><s:Body><u:\x00\x7f<<NewExternalIPAddress>>>"

# UPnP errors, by code, as a router names them.
ERRORS = {
    401: "Invalid Action",
    402: "Invalid Args",
    606: "Action not authorized",
    713: "SpecifiedArrayIndexInvalid",
    714: "NoSuchEntryInArray",
    716: "WildCardNotPermittedInExtPort",
    718: "ConflictInMappingEntry",
    724: "SamePortValuesRequired",
    726: "RemoteHostOnlySupportsWildcard",
}

PROTOCOLS = ("TCP", "UDP")
MAPPING_ACTIONS = ("AddPortMapping", "DeletePortMapping", "GetSpecificPortMappingEntry",
                   "GetGenericPortMappingEntry")


class GatewayError(Exception):
    """An action refused with a UPnP error code."""

    def __init__(self, code):
        super().__init__(code)
        self.code = code


class Log:
    """One line per event on stdout, whole lines even from several threads."""

    def __init__(self):
        self.lock = threading.Lock()

    def write(self, line):
        with self.lock:
            sys.stdout.write(line + "\n")
            sys.stdout.flush()


class Mappings:
    """The port-mapping table, keyed by protocol and external port, in the order added."""

    def __init__(self):
        self.lock = threading.Lock()
        self.entries = {}

    def add(self, arguments, requester):
        protocol = arguments.get("NewProtocol", "")
        external_port = parse_port(arguments.get("NewExternalPort"), allow_zero=True)
        internal_port = parse_port(arguments.get("NewInternalPort"), allow_zero=False)
        client = arguments.get("NewInternalClient", "")
        lease = arguments.get("NewLeaseDuration", "0")
        if protocol not in PROTOCOLS or internal_port is None or not lease.isdigit():
            raise GatewayError(402)
        if external_port is None:
            raise GatewayError(402)
        if external_port == 0:
            raise GatewayError(716)
        if arguments.get("NewRemoteHost", "") not in ("", "*"):
            raise GatewayError(726)
        try:
            socket.inet_aton(client)
        except OSError:
            raise GatewayError(402) from None
        # As a router in its secure mode: a host maps ports only to itself.
        if client != requester:
            raise GatewayError(606)
        entry = {
            "NewRemoteHost": "",
            "NewExternalPort": str(external_port),
            "NewProtocol": protocol,
            "NewInternalPort": str(internal_port),
            "NewInternalClient": client,
            "NewEnabled": arguments.get("NewEnabled", "1") or "1",
            "NewPortMappingDescription": arguments.get("NewPortMappingDescription", ""),
            "NewLeaseDuration": lease,
        }
        with self.lock:
            existing = self.entries.get((protocol, external_port))
            # The same host may renew or change its own mapping; another host's is a conflict.
            if existing is not None and existing["NewInternalClient"] != client:
                raise GatewayError(718)
            self.entries[(protocol, external_port)] = entry

    def delete(self, arguments):
        key = self.key(arguments)
        with self.lock:
            if self.entries.pop(key, None) is None:
                raise GatewayError(714)

    def specific(self, arguments):
        key = self.key(arguments)
        with self.lock:
            entry = self.entries.get(key)
        if entry is None:
            raise GatewayError(714)
        return {name: entry[name] for name in ("NewInternalPort", "NewInternalClient",
                                               "NewEnabled", "NewPortMappingDescription",
                                               "NewLeaseDuration")}

    def generic(self, arguments):
        index = arguments.get("NewPortMappingIndex", "")
        if not index.isdigit():
            raise GatewayError(402)
        with self.lock:
            entries = list(self.entries.values())
        if int(index) >= len(entries):
            raise GatewayError(713)
        return dict(entries[int(index)])

    def count(self):
        with self.lock:
            return len(self.entries)

    @staticmethod
    def key(arguments):
        protocol = arguments.get("NewProtocol", "")
        port = parse_port(arguments.get("NewExternalPort"), allow_zero=False)
        if protocol not in PROTOCOLS or port is None:
            raise GatewayError(402)
        return (protocol, port)


def parse_port(text, allow_zero):
    """The port number in text, or None when it is not one."""
    if text is None or not text.isdigit():
        return None
    port = int(text)
    if port > 65535 or (port == 0 and not allow_zero):
        return None
    return port


def describe(action, arguments):
    """The log line of an action, before its outcome."""
    if action == "AddPortMapping":
        return (f"AddPortMapping {arguments.get('NewProtocol', '')} "
                f"{arguments.get('NewExternalPort', '')} -> "
                f"{arguments.get('NewInternalClient', '')}:{arguments.get('NewInternalPort', '')}"
                f" \"{arguments.get('NewPortMappingDescription', '')}\""
                f" lease {arguments.get('NewLeaseDuration', '')}")
    if action in ("DeletePortMapping", "GetSpecificPortMappingEntry"):
        return f"{action} {arguments.get('NewProtocol', '')} {arguments.get('NewExternalPort', '')}"
    if action == "GetGenericPortMappingEntry":
        return f"{action} {arguments.get('NewPortMappingIndex', '')}"
    return action


def soap_envelope(body):
    return ('<?xml version="1.0"?>\r\n<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/'
            'envelope/" s:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>'
            + body + "</s:Body></s:Envelope>\r\n")


def soap_fault(code):
    return soap_envelope(
        "<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
        '<UPnPError xmlns="urn:schemas-upnp-org:control-1-0">'
        f"<errorCode>{code}</errorCode><errorDescription>{ERRORS[code]}</errorDescription>"
        "</UPnPError></detail></s:Fault>")


def xml_text(value):
    return value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def parse_soap(body):
    """The action's name and its arguments by name, from a SOAP request; None if unreadable."""
    try:
        envelope = ElementTree.fromstring(body)
    except ElementTree.ParseError:
        return None
    for element in envelope.iter():
        if element.tag.rsplit("}", 1)[-1] == "Body" and len(element) > 0:
            call = element[0]
            arguments = {child.tag.rsplit("}", 1)[-1]: (child.text or "").strip()
                         for child in call}
            return call.tag.rsplit("}", 1)[-1], arguments
    return None


class Gateway:
    """The gateway's state and its answers, shared by the SSDP and HTTP sides."""

    def __init__(self, options, log):
        self.options = options
        self.log = log
        self.mappings = Mappings()
        self.location = None
        self.uptime_start = None

    def act(self, action, arguments, requester):
        """The values an action answers with; raises GatewayError for a refusal."""
        if action == "GetStatusInfo":
            return {"NewConnectionStatus": "Connected", "NewLastConnectionError": "ERROR_NONE",
                    "NewUptime": "1000"}
        if action == "GetExternalIPAddress":
            return {"NewExternalIPAddress": self.options.external}
        if action == "GetConnectionTypeInfo":
            return {"NewConnectionType": "IP_Routed", "NewPossibleConnectionTypes": "IP_Routed"}
        if action == "GetNATRSIPStatus":
            return {"NewRSIPAvailable": "0", "NewNATEnabled": "1"}
        if action == "GetPortMappingNumberOfEntries":
            return {"NewPortMappingNumberOfEntries": str(self.mappings.count())}
        if action == "AddPortMapping":
            self.mappings.add(arguments, requester)
            return {}
        if action == "DeletePortMapping":
            self.mappings.delete(arguments)
            return {}
        if action == "GetSpecificPortMappingEntry":
            return self.mappings.specific(arguments)
        if action == "GetGenericPortMappingEntry":
            return self.mappings.generic(arguments)
        if action == "GetCommonLinkProperties":
            return {"NewWANAccessType": "Ethernet", "NewLayer1UpstreamMaxBitRate": "100000000",
                    "NewLayer1DownstreamMaxBitRate": "100000000",
                    "NewPhysicalLinkStatus": "Up"}
        if action in ("GetTotalBytesSent", "GetTotalBytesReceived", "GetTotalPacketsSent",
                      "GetTotalPacketsReceived"):
            return {"New" + action[3:]: "0"}
        raise GatewayError(401)


def make_handler(gateway):
    options = gateway.options
    log = gateway.log
    stopping = threading.Event()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = SERVER_HEADER
        sys_version = ""

        def log_message(self, format, *args):
            pass

        def reply(self, status, body, content_type='text/xml; charset="utf-8"'):
            data = body.encode("utf-8", "surrogateescape") if isinstance(body, str) else body
            if options.mode == "slow":
                stopping.wait(options.delay)
            try:
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(data)
            except OSError:
                pass  # the client gave up waiting
            self.close_connection = True

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            log.write(f"GET {path}")
            if path == DESCRIPTION_PATH:
                self.reply(200, GARBAGE_DESCRIPTION if options.mode == "garbage" else DESCRIPTION)
            elif path in ("/WANIPCn.xml", "/WANCfg.xml", "/L3F.xml"):
                self.reply(200, SERVICE_DESCRIPTION)
            else:
                self.reply(404, "not found", "text/plain")

        def do_POST(self):
            length = self.headers.get("Content-Length", "0")
            body = self.rfile.read(int(length)) if length.isdigit() and int(length) < 1 << 20 else b""
            soap_action = self.headers.get("SOAPAction", "").strip('"')
            service_type = soap_action.split("#", 1)[0] or IP_CONNECTION_TYPE
            parsed = parse_soap(body)
            if parsed is None:
                log.write(f"unreadable SOAP request {soap_action}")
                self.reply(500, soap_fault(402))
                return
            action, arguments = parsed
            line = describe(action, arguments)
            if options.mode == "garbage":
                log.write(line + " garbage")
                self.reply(200, GARBAGE_SOAP)
                return
            try:
                values = gateway.act(action, arguments, self.client_address[0])
            except GatewayError as error:
                log.write(f"{line} error {error.code} {ERRORS[error.code]}")
                self.reply(500, soap_fault(error.code))
                return
            # Queries log what they answered; the mapping actions' own line says it all.
            is_query = action not in MAPPING_ACTIONS and values
            log.write(line + " " + " ".join(values.values()) if is_query else line)
            answer = "".join(f"<{name}>{xml_text(value)}</{name}>" for name, value in values.items())
            self.reply(200, soap_envelope(
                f'<u:{action}Response xmlns:u="{xml_text(service_type)}">{answer}'
                f"</u:{action}Response>"))

    return Handler, stopping


def ssdp_answers(request):
    """The search targets a datagram asks for that this gateway answers, or none."""
    text = request.decode("utf-8", "replace")
    lines = text.split("\r\n") if "\r\n" in text else text.split("\n")
    if not lines or not lines[0].upper().startswith("M-SEARCH * HTTP/1.1"):
        return None, []
    headers = {}
    for line in lines[1:]:
        name, separator, value = line.partition(":")
        if separator:
            headers[name.strip().upper()] = value.strip()
    target = headers.get("ST", "")
    if headers.get("MAN", "").strip('"') != "ssdp:discover":
        return target, []
    if target == "ssdp:all":
        return target, ["upnp:rootdevice", GATEWAY_TYPE, IP_CONNECTION_TYPE]
    if target in SEARCH_TARGETS:
        return target, [target]
    return target, []


def ssdp_reply(target, location):
    return ("HTTP/1.1 200 OK\r\n"
            "CACHE-CONTROL: max-age=120\r\n"
            f"ST: {target}\r\n"
            f"USN: {SEARCH_TARGETS[target]}\r\n"
            "EXT:\r\n"
            f"SERVER: {SERVER_HEADER}\r\n"
            f"LOCATION: {location}\r\n"
            "\r\n").encode()


def open_ssdp_socket(address):
    """A socket on the SSDP port that is a member of the SSDP group on address's interface."""
    ssdp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    ssdp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ssdp.bind(("", SSDP_PORT))
    membership = struct.pack("4s4s", socket.inet_aton(SSDP_GROUP), socket.inet_aton(address))
    ssdp.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
    return ssdp


def serve_ssdp(ssdp, gateway):
    options = gateway.options
    while True:
        try:
            request, sender = ssdp.recvfrom(4096)
        except OSError:
            return
        target, answers = ssdp_answers(request)
        if target is None:
            continue
        if options.mode == "silent":
            gateway.log.write(f"SSDP M-SEARCH {target} from {sender[0]} unanswered")
            continue
        gateway.log.write(f"SSDP M-SEARCH {target} from {sender[0]} answered {len(answers)}")
        for answer in answers:
            try:
                ssdp.sendto(ssdp_reply(answer, gateway.location), sender)
            except OSError as error:
                gateway.log.write(f"SSDP reply to {sender[0]} failed: {error}")


def main():
    parser = argparse.ArgumentParser(description="Pretend Internet gateway for network tests.")
    parser.add_argument("--address", required=True, help="the address to serve on")
    # A reserved address (a documentation range, a private one) makes clients take the gateway
    # for one that is not connected to the Internet; the default is a public-looking one.
    parser.add_argument("--external", default="52.10.20.30",
                        help="the external address the gateway reports")
    parser.add_argument("--http-port", type=int, default=0, help="HTTP port (0: any free one)")
    parser.add_argument("--mode", choices=("normal", "garbage", "slow", "silent"),
                        default="normal")
    parser.add_argument("--delay", type=float, default=15.0,
                        help="seconds each HTTP answer is held in slow mode")
    options = parser.parse_args()

    log = Log()
    gateway = Gateway(options, log)
    handler, stopping = make_handler(gateway)
    server = http.server.ThreadingHTTPServer((options.address, options.http_port), handler)
    server.daemon_threads = True
    gateway.location = f"http://{options.address}:{server.server_address[1]}{DESCRIPTION_PATH}"
    ssdp = open_ssdp_socket(options.address)

    def stop(signal_number, frame):
        stopping.set()
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    threading.Thread(target=serve_ssdp, args=(ssdp, gateway), daemon=True).start()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    log.write(f"READY {gateway.location} mode {options.mode}")
    try:
        signal.pause()
    finally:
        ssdp.close()
        log.write("STOPPED")


if __name__ == "__main__":
    main()
