// How the LoadURL action turns the text of a URL into the origin its HTTP client connects to and
// the path of the request line.
#pragma once

#include <cstddef>
#include <string>

namespace Mirren::AppEngine::ModelActions
{

// Longer URL text starts no request: no server takes a request line near this long, and a skin's
// string must not make the action parse and copy without bound.
inline constexpr std::size_t kMaxLoadURLBytes = 8 * 1024;

// The two halves of a request: "scheme://host[:port]" (an IPv6 host in brackets) and the path
// with its query, never the fragment.
struct CLoadURLAddress
{
    std::string origin;
    std::string path;
};

// The URL a run requests: text without "://" anywhere gets "http://" in front.
[[nodiscard]] std::string PrefixLoadURL(const std::string& text);

// Splits url (already prefixed). Only a lower-case "http" or "https" counts as a scheme; a missing
// one gives "http", an empty path gives "/". False, with address unchanged, when url is longer
// than kMaxLoadURLBytes or is not a URL of that form. A URL whose "://" sits only inside its query
// decomposes into an origin without host, on which the request then fails.
[[nodiscard]] bool DecomposeLoadURL(const std::string& url, CLoadURLAddress& address);

// The URL a redirection's Location leads to from url: a location with a scheme as it is,
// "//host/..." with url's scheme, "/path" on url's origin, "?query" on url's path, any other on
// the folder of url's path; "." and ".." segments of the path are resolved. Empty when url does
// not decompose or location is empty.
[[nodiscard]] std::string ResolveLoadURLRedirect(const std::string& url,
                                                 const std::string& location);

// True when a redirection from "https" leads anywhere but to "https": a download that began
// under TLS never goes on in clear.
[[nodiscard]] bool IsLoadURLDowngrade(const std::string& from, const std::string& to);

} // namespace Mirren::AppEngine::ModelActions
