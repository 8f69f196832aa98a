// The LoadURL action's URL pattern, compiled once for the process.
#include "Mirren/AppEngine/ModelActions/LoadURLAddress.h"

#include <cctype>
#include <regex>
#include <vector>

namespace Mirren::AppEngine::ModelActions
{
namespace LoadURLAddress
{

// Groups: 1 scheme, 2 IPv6 literal (hexadecimal digits and colons), 3 host name, 4 port, 5 path,
// 6 query with its "?"; the fragment is matched and dropped.
const std::regex& Pattern()
{
    static const std::regex pattern(
        R"((?:(https?):)?(?://(?:\[([0-9A-Fa-f:]+)\]|([^:/?#]+))(?::(\d+))?)?)"
        R"(([^?#]*)(\?[^#]*)?(?:#.*)?)",
        std::regex::ECMAScript | std::regex::optimize);
    return pattern;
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
    if (url.size() > kMaxLoadURLBytes)
        return false;
    std::smatch match;
    if (!std::regex_match(url, match, LoadURLAddress::Pattern()))
        return false;
    const std::string scheme = match[1].length() != 0 ? match[1].str() : std::string("http");
    const std::string host = match[2].length() != 0 ? "[" + match[2].str() + "]" : match[3].str();
    std::string origin = scheme + "://" + host;
    if (match[4].length() != 0)
        origin += ":" + match[4].str();
    std::string path = match[5].length() != 0 ? match[5].str() : std::string("/");
    path += match[6].str();
    address.origin = std::move(origin);
    address.path = std::move(path);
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
