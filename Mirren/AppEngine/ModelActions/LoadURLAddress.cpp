// The LoadURL action's URL rules: decomposition, redirection targets and the TLS check.
#include "Mirren/AppEngine/ModelActions/LoadURLAddress.h"

#include <cctype>
#include <string>
#include <vector>

namespace Mirren::AppEngine::ModelActions
{
namespace LoadURLAddress
{

// The URL's form, read left to right in one pass (a backtracking pattern matcher would recurse
// once per character): an optional scheme "http:" or "https:"; an optional authority, "//"
// followed by a bracketed IPv6 literal of hexadecimal digits and colons or by a host name without
// ":", "/", "?" or "#", then an optional ":" and decimal port; the path up to "?" or "#"; the
// query with its "?" up to "#"; the fragment, which holds no line break and is dropped.
struct CURLParts
{
    std::string scheme;
    std::string ipv6;
    std::string host;
    std::string port;
    std::string path;
    std::string query;
};

bool IsHexDigitOrColon(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':';
}

bool IsHostChar(char c)
{
    return c != ':' && c != '/' && c != '?' && c != '#';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The end of the run of characters from start that pass test.
template<typename Test>
std::size_t RunEnd(const std::string& text, std::size_t start, Test test)
{
    while (start < text.size() && test(text[start]))
        ++start;
    return start;
}

// Reads "//host[:port]" at position, moving it past what was read; nothing without a host.
void ReadAuthority(const std::string& url, std::size_t& position, CURLParts& parts)
{
    if (url.compare(position, 2, "//") != 0)
        return;
    std::size_t next = position + 2;
    const std::size_t ipv6End =
        next < url.size() && url[next] == '[' ? RunEnd(url, next + 1, IsHexDigitOrColon) : next;
    if (ipv6End > next + 1 && ipv6End < url.size() && url[ipv6End] == ']')
    {
        parts.ipv6 = url.substr(next + 1, ipv6End - next - 1);
        next = ipv6End + 1;
    }
    else
    {
        const std::size_t hostEnd = RunEnd(url, next, IsHostChar);
        if (hostEnd == next)
            return;
        parts.host = url.substr(next, hostEnd - next);
        next = hostEnd;
    }
    if (next < url.size() && url[next] == ':')
    {
        const std::size_t portEnd = RunEnd(url, next + 1, IsDigit);
        if (portEnd > next + 1)
        {
            parts.port = url.substr(next + 1, portEnd - next - 1);
            next = portEnd;
        }
    }
    position = next;
}

bool ReadURLParts(const std::string& url, CURLParts& parts)
{
    std::size_t position = 0;
    for (const char* scheme : {"https", "http"})
    {
        const std::size_t length = std::char_traits<char>::length(scheme);
        if (url.compare(0, length, scheme) == 0 && url.size() > length && url[length] == ':')
        {
            parts.scheme = scheme;
            position = length + 1;
            break;
        }
    }
    ReadAuthority(url, position, parts);
    const std::size_t pathEnd = RunEnd(url, position, [](char c) { return c != '?' && c != '#'; });
    parts.path = url.substr(position, pathEnd - position);
    const std::size_t queryEnd = url.find('#', pathEnd);
    parts.query =
        url.substr(pathEnd, queryEnd == std::string::npos ? queryEnd : queryEnd - pathEnd);
    return queryEnd == std::string::npos ||
           url.find_first_of("\n\r", queryEnd) == std::string::npos;
}

bool HasScheme(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string::npos ||
        !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// The path (before its query) with its "." and ".." segments resolved; ".." never climbs above
// the root.
std::string WithoutDotSegments(const std::string& path)
{
    const std::size_t queryStart = path.find('?');
    const std::string segments = path.substr(0, queryStart);
    std::vector<std::string> kept;
    std::size_t start = 1;
    while (start <= segments.size())
    {
        std::size_t end = segments.find('/', start);
        if (end == std::string::npos)
            end = segments.size();
        const std::string segment = segments.substr(start, end - start);
        const bool isLast = end == segments.size();
        if (segment == "..")
        {
            if (!kept.empty())
                kept.pop_back();
            if (isLast)
                kept.emplace_back();
        }
        else if (segment == ".")
        {
            if (isLast)
                kept.emplace_back();
        }
        else
        {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& segment : kept)
        result += "/" + segment;
    if (result.empty())
        result = "/";
    return queryStart == std::string::npos ? result : result + path.substr(queryStart);
}

// The scheme of an origin, with its "://".
std::string SchemeOf(const std::string& origin)
{
    return origin.substr(0, origin.find("://") + 3);
}

} // namespace LoadURLAddress

std::string PrefixLoadURL(const std::string& text)
{
    if (text.find("://") != std::string::npos)
        return text;
    return "http://" + text;
}

bool DecomposeLoadURL(const std::string& url, CLoadURLAddress& address)
{
    LoadURLAddress::CURLParts parts;
    if (url.size() > kMaxLoadURLBytes || !LoadURLAddress::ReadURLParts(url, parts))
        return false;
    const std::string host = !parts.ipv6.empty() ? "[" + parts.ipv6 + "]" : parts.host;
    std::string origin = (parts.scheme.empty() ? std::string("http") : parts.scheme) + "://" + host;
    if (!parts.port.empty())
        origin += ":" + parts.port;
    address.origin = std::move(origin);
    address.path = (parts.path.empty() ? std::string("/") : parts.path) + parts.query;
    return true;
}

std::string ResolveLoadURLRedirect(const std::string& url, const std::string& location)
{
    CLoadURLAddress base;
    if (location.empty() || !DecomposeLoadURL(url, base))
        return std::string();
    if (LoadURLAddress::HasScheme(location))
        return location;
    if (location.compare(0, 2, "//") == 0)
        return LoadURLAddress::SchemeOf(base.origin) + location.substr(2);
    const std::string fragmentless = location.substr(0, location.find('#'));
    const std::string basePath = base.path.substr(0, base.path.find('?'));
    std::string path;
    if (fragmentless.empty())
        path = base.path;
    else if (fragmentless.front() == '?')
        path = basePath + fragmentless;
    else if (fragmentless.front() == '/')
        path = fragmentless;
    else
        path = basePath.substr(0, basePath.rfind('/') + 1) + fragmentless;
    return base.origin + LoadURLAddress::WithoutDotSegments(path);
}

bool IsLoadURLDowngrade(const std::string& from, const std::string& to)
{
    return from.compare(0, 8, "https://") == 0 && to.compare(0, 8, "https://") != 0;
}

} // namespace Mirren::AppEngine::ModelActions
