// The LoadURL action's URL pattern, compiled once for the process.
#include "Mirren/AppEngine/ModelActions/LoadURLAddress.h"

#include <regex>

namespace Mirren::AppEngine::ModelActions
{
namespace LoadURLAddress
{

// Groups: 1 scheme, 2 IPv6 literal (hexadecimal digits and colons), 3 host name, 4 port, 5 path,
// 6 query with its "?"; the fragment is matched and dropped.
const std::regex& Pattern()
{
    static const std::regex pattern(
        R"((?:(https?):)?(?://(?:\[([0-9A-Fa-f:]+)\]|([^:/?#]+))(?::(\d+))?)?([^?#]*)(\?[^#]*)?(?:#.*)?)",
        std::regex::ECMAScript | std::regex::optimize);
    return pattern;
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

} // namespace Mirren::AppEngine::ModelActions
