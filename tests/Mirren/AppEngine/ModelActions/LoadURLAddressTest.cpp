// The LoadURL action's URL rules: the "http://" prefix, the origin and request path of each form
// of URL, and the texts that start no request.
#include "Mirren/AppEngine/ModelActions/LoadURLAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine::ModelActions
{
namespace
{

// Fixed texts go through the URL functions, and the results are compared without any network. A
// text is prefixed, split into an origin and a request path, or joined with a redirection's
// location, and two URLs are compared for the loss of TLS. Most tests loop over a table whose rows
// hold an input and the exact expected output, and a scoped trace names the row that fails. The
// tests share no state, so their order does not matter.
TEST(LoadURLAddressTest, PrefixesOnlyTextWithoutSchemeSeparator)
{
    const struct
    {
        const char* text;
        const char* url;
    } kCases[] = {
        {"example.org/a", "http://example.org/a"},
        {"127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://example.org", "https://example.org"},
        {"/x?next=http://a", "/x?next=http://a"}, // "://" inside the query counts too
        {"HTTP://example.org", "HTTP://example.org"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PrefixLoadURL(c.text), c.url);
    }
}

TEST(LoadURLAddressTest, DecomposesOriginAndRequestPath)
{
    const struct
    {
        const char* url;
        const char* origin;
        const char* path;
    } kCases[] = {
        {"http://example.org", "http://example.org", "/"},
        {"https://example.org/", "https://example.org", "/"},
        {"http://127.0.0.1:8080/a/b?x=1&y=2", "http://127.0.0.1:8080", "/a/b?x=1&y=2"},
        {"http://host/p#fragment", "http://host", "/p"},
        {"http://host?q#f", "http://host", "/?q"},
        {"http://[::1]:81/x", "http://[::1]:81", "/x"},
        {"http://[fe80::1]/", "http://[fe80::1]", "/"},
        {"https://[FE80::A:b]", "https://[FE80::A:b]", "/"},
        {"//host:8/x", "http://host:8", "/x"},
        {"http:foo", "http://", "foo"},
        {"http://h:/p", "http://h", ":/p"},
        {"http://h/p?a#b?c#d", "http://h", "/p?a"},
        // Not a scheme and host of the pattern: all of it is path, the origin has no host, and
        // the request cannot connect.
        {"/x?next=http://a", "http://", "/x?next=http://a"},
        {"HTTP://example.org", "http://", "HTTP://example.org"},
        {"ftp://example.org/f", "http://", "ftp://example.org/f"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.url);
        CLoadURLAddress address;
        ASSERT_TRUE(DecomposeLoadURL(c.url, address));
        EXPECT_EQ(address.origin, c.origin);
        EXPECT_EQ(address.path, c.path);
    }
}

TEST(LoadURLAddressTest, RefusesOverlongTextAndBrokenFragment)
{
    const std::string longest = "http://h/" + std::string(kMaxLoadURLBytes - 9, 'a');
    const std::string tooLong = longest + "a";
    const std::string kCases[] = {
        "http://h/p#a\nb", // a fragment ends at a line break
        "http://h/p?q#a\rb",
        tooLong,
        "http://h/" + std::string(100 * 1024, 'a'),
    };
    for (const auto& url : kCases)
    {
        SCOPED_TRACE(url.substr(0, 40));
        // The address starts with known text because a refusal must leave both fields as they
        // were, not cleared or half filled.
        CLoadURLAddress address{"unchanged", "unchanged"};
        EXPECT_FALSE(DecomposeLoadURL(url, address));
        EXPECT_EQ(address.origin, "unchanged");
        EXPECT_EQ(address.path, "unchanged");
    }
    CLoadURLAddress address;
    EXPECT_TRUE(DecomposeLoadURL(longest, address));
}

TEST(LoadURLAddressTest, RedirectionsResolveAgainstTheCurrentURL)
{
    // "c/d" replaces what follows the last slash of "/a/b", while "?r" keeps the path and replaces
    // only the query. "../../../c" climbs past the root, where the extra steps are dropped, giving
    // "/c". A trailing ".." leaves a folder, hence "/a/c/". An empty location gives an empty
    // target, not the current URL.
    const struct
    {
        const char* url;
        const char* location;
        const char* target;
    } kCases[] = {
        {"http://h/a/b?q", "https://other/x", "https://other/x"},
        {"https://h/a/b", "//other:8/x", "https://other:8/x"},
        {"http://h:81/a/b?q", "/root?r", "http://h:81/root?r"},
        {"http://h/a/b?q", "?r", "http://h/a/b?r"},
        {"http://h/a/b?q", "c/d", "http://h/a/c/d"},
        {"http://h/a/b", "../../../c", "http://h/c"},
        {"http://h/a/b", "./c/./d/..", "http://h/a/c/"},
        {"http://h/a/b?q", "#f", "http://h/a/b?q"},
        {"http://h", "c", "http://h/c"},
        {"http://h/a", "", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.url << " + " << c.location);
        EXPECT_EQ(ResolveLoadURLRedirect(c.url, c.location), c.target);
    }
}

TEST(LoadURLAddressTest, OnlyTLSToTLSKeepsTLS)
{
    // Any target that is not https counts as a downgrade from https, so ftp does as well. A run
    // that starts in plain text has no TLS to lose.
    EXPECT_TRUE(IsLoadURLDowngrade("https://h/", "http://h/"));
    EXPECT_TRUE(IsLoadURLDowngrade("https://h/", "ftp://h/"));
    EXPECT_FALSE(IsLoadURLDowngrade("https://h/", "https://other/"));
    EXPECT_FALSE(IsLoadURLDowngrade("http://h/", "http://other/"));
    EXPECT_FALSE(IsLoadURLDowngrade("http://h/", "https://other/"));
}

} // namespace
} // namespace Mirren::AppEngine::ModelActions
