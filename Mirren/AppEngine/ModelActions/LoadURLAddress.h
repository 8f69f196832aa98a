// How the LoadURL action turns the text of a URL into the origin its HTTP client connects to and
// the path of the request line.
#pragma once

#include <cstddef>
#include <string>

namespace Mirren::AppEngine::ModelActions
{

// Longer URL text starts no request: the pattern matcher recurses once per character, and a text
// this long already stays far from the end of a thread's stack.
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

} // namespace Mirren::AppEngine::ModelActions
