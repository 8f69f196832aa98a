// The download of the LoadURL action against a scripted loopback server: the request it sends,
// what reaches the state, redirections, TLS, the size limit and the response file.
#include "Mirren/AppEngine/ModelActions/LoadURLRequest.h"

#include "tests/Mirren/AppEngine/ModelActions/LoadURLTestServer.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace Mirren::AppEngine::ModelActions
{
namespace
{

using Testing::AnswerEndlessBody;
using Testing::CLoadURLTestServer;
using Testing::LoadURLFixture;
using Testing::ReadWholeFile;

// Records the listener's calls; can cancel the run at an update, as a model would.
class CRecordingRequestListener : public ILoadURLRequestListener
{
public:
    // Holds a reference, so the state must outlive the listener.
    explicit CRecordingRequestListener(CLoadURLRequestState& state) : state(state) {}

    // Stores the status as it is at the moment of the call. A run that is cancelled later still
    // shows 200 here, although the state ends with kLoadURLNoResponse.
    void OnResponse() override { responses.push_back(state.status.load()); }
    void OnUpdate() override
    {
        // Counted before the comparison, so a cancelAtUpdate of 1 stops the run at its first
        // update, and the default of -1 never matches.
        ++updates;
        if (updates == cancelAtUpdate)
            state.isRunning.store(false);
    }

    CLoadURLRequestState& state;
    std::vector<int> responses;
    int updates = 0;
    int cancelAtUpdate = -1;
};

// One run of a request on the test's thread.
struct CRequestRun
{
    // Turns on all that the tests look at. A test changes single fields of the request between
    // construction and Perform.
    explicit CRequestRun(const std::string& url)
    {
        request.url = url;
        request.keepsBody = true;
        request.keepsHeaders = true;
        request.reportsProgress = true;
    }

    // Runs the whole request before it returns, so a test can check the state right afterwards.
    // The running flag is raised here because clearing it is how the listener cancels the run.
    void Perform()
    {
        state.Reset(request.url);
        state.isRunning.store(true);
        PerformLoadURLRequest(request, state, listener);
    }

    [[nodiscard]] std::string ResponseUrl()
    {
        // The URL is copied while the lock is held, so the caller gets a string of its own.
        const std::lock_guard<std::mutex> guard(state.lock);
        return state.responseUrl;
    }

    CLoadURLRequest request;
    // Must stay declared before the listener, whose initializer binds to it; members are built in
    // the order of their declaration.
    CLoadURLRequestState state;
    CRecordingRequestListener listener{state};
};

// Compresses all bytes with a single deflate call into a buffer large enough for the worst case,
// then cuts the buffer to the size used.
std::string Gzipped(const std::string& bytes)
{
    z_stream stream{};
    // For zlib, 15 is the largest window and the added 16 asks for a gzip header and trailer
    // instead of the zlib ones, to match "Content-Encoding: gzip".
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    // deflateBound depends on the settings of the stream, so it comes after deflateInit2. With
    // this much room, Z_FINISH can end the stream in one call.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    // next_in may be declared without const, but deflate only reads the input, so the cast changes
    // nothing in bytes.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(LoadURLRequestTest, TheResponseReachesTheStateInOrder)
{
    // Written by the handler on a server thread and read only after Perform has returned.
    std::string userAgent;
    CLoadURLTestServer server(
        [&](const httplib::Request& request, httplib::Response& response)
        {
            userAgent = request.get_header_value("User-Agent");
            // Set in the opposite order to the one expected below: the kept headers must list
            // X-First before X-Second.
            response.set_header("X-Second", "2");
            response.set_header("X-First", "1");
            response.set_content("hello", "text/plain");
        });
    CRequestRun run(server.Url("/hello"));
    run.Perform();

    EXPECT_EQ(userAgent, "Mirren-HttpClient");
    EXPECT_EQ(run.state.status.load(), 200);
    EXPECT_EQ(run.listener.responses, std::vector<int>{200});
    // Only a lower bound, since the number of updates depends on the pieces in which the body
    // arrives.
    EXPECT_GE(run.listener.updates, 1);
    EXPECT_EQ(run.state.body, "hello");
    EXPECT_EQ(run.state.current, 5u);
    EXPECT_EQ(run.state.total, 5u);
    EXPECT_EQ(run.ResponseUrl(), server.Url("/hello"));
    // The kept headers are one text with a "Name=value" line for each header, ended by CR LF; the
    // separator is "=", not the colon of HTTP.
    const std::string& headers = run.state.headers;
    EXPECT_NE(headers.find("Content-Length=5\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("X-First=1\r\nX-Second=2\r\n"), std::string::npos) << headers;
}

TEST(LoadURLRequestTest, TheRequestLineCarriesPathAndQueryNeverTheFragment)
{
    std::string target;
    CLoadURLTestServer server(
        [&](const httplib::Request& request, httplib::Response& response)
        {
            target = request.target;
            response.set_content("", "text/plain");
        });
    // Host and port without a scheme, so that the cases can put a query or fragment directly after
    // the port. "?q=1" there must still be sent as "/?q=1".
    const std::string origin = "127.0.0.1:" + std::to_string(server.Port());
    const struct
    {
        std::string url;
        const char* target;
    } kCases[] = {
        {"http://" + origin + "/a/b?x=1&y=2#part", "/a/b?x=1&y=2"},
        {"http://" + origin, "/"},
        {"http://" + origin + "?q=1", "/?q=1"},
        {"http://" + origin + "#only", "/"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.url);
        // Cleared so that a run whose request never arrives cannot pass with the target left by
        // the case before it.
        target.clear();
        CRequestRun run(c.url);
        run.Perform();
        EXPECT_EQ(run.state.status.load(), 200);
        EXPECT_EQ(target, c.target);
    }
}

TEST(LoadURLRequestTest, ErrorStatusesAreResponses)
{
    // An HTTP error is still an answer: its own status and body are kept, and it is not turned
    // into kLoadURLNoResponse.
    for (const int status : {404, 500})
    {
        SCOPED_TRACE(status);
        CLoadURLTestServer server(
            [&](const httplib::Request&, httplib::Response& response)
            {
                response.status = status;
                response.set_content("failed", "text/plain");
            });
        CRequestRun run(server.Url("/"));
        run.Perform();
        EXPECT_EQ(run.state.status.load(), status);
        EXPECT_EQ(run.state.body, "failed");
    }
}

TEST(LoadURLRequestTest, NoResponseGivesStatusOne)
{
    int port = 0;
    {
        // The server lives only for this block. Its destructor stops the listening, and port keeps
        // the number for the first case.
        CLoadURLTestServer closed([](const httplib::Request&, httplib::Response&) {});
        port = closed.Port();
    }
    const std::string kCases[] = {
        "http://127.0.0.1:" + std::to_string(port) + "/", // nothing listens any more
        "HTTP://127.0.0.1:" + std::to_string(port) + "/", // no scheme, so no host
        "/x?next=http://127.0.0.1/",
    };
    for (const std::string& url : kCases)
    {
        SCOPED_TRACE(url);
        CRequestRun run(url);
        run.Perform();
        EXPECT_EQ(run.state.status.load(), kLoadURLNoResponse);
        // Without a response the listener's OnResponse is not called at all, not even with
        // kLoadURLNoResponse.
        EXPECT_EQ(run.listener.responses, std::vector<int>{});
    }
}

// "/hop/<n>" redirects with a relative Location to "<n + 1>" until n reaches lastHop, which
// answers "arrived".
Testing::LoadURLHandler HopHandler(int lastHop)
{
    // lastHop is captured by value because the returned handler is called long after this function
    // has ended.
    return [lastHop](const httplib::Request& request, httplib::Response& response)
    {
        // Takes the number after the last slash, so "/hop/3" gives 3. The server's own readiness
        // request would make stoi throw, but the server answers that one before it gets to the
        // handler.
        const int hop = std::stoi(request.path.substr(request.path.rfind('/') + 1));
        if (hop < lastHop)
            response.set_redirect(std::to_string(hop + 1));
        else
            response.set_content("arrived", "text/plain");
    };
}

TEST(LoadURLRequestTest, RedirectionsAreFollowedUpToTheLimit)
{
    // Starting at "/hop/0", a lastHop of n takes n redirections. kMaxLoadURLRedirects is therefore
    // the last count that arrives, and one more ends the run without a response. With following
    // turned off, the first 302 is itself the final response.
    const struct
    {
        int lastHop;
        bool follows;
        int status;
        int lastTarget;
    } kCases[] = {
        {0, true, 200, 0},
        {3, true, 200, 3},
        {kMaxLoadURLRedirects, true, 200, kMaxLoadURLRedirects},
        // Refused at the last: no response, so the requested URL.
        {kMaxLoadURLRedirects + 1, true, kLoadURLNoResponse, 0},
        {3, false, 302, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.lastHop << (c.follows ? " followed" : " kept"));
        CLoadURLTestServer server(HopHandler(c.lastHop));
        CRequestRun run(server.Url("/hop/0"));
        run.request.followsRedirects = c.follows;
        run.Perform();
        EXPECT_EQ(run.state.status.load(), c.status);
        // Only the final response is published.
        EXPECT_EQ(run.listener.responses.size(), c.status == kLoadURLNoResponse ? 0u : 1u);
        EXPECT_EQ(run.ResponseUrl(), server.Url("/hop/" + std::to_string(c.lastTarget)));
        EXPECT_EQ(run.state.body, c.status == 200 ? "arrived" : "");
        // Only the answer of "/hop/0" carries "Location=1". Seeing it in the kept headers means
        // that a redirection was published as the response, which is right only when redirections
        // are not followed.
        EXPECT_EQ(run.state.headers.find("Location=1\r\n") != std::string::npos, !c.follows);
    }
}

TEST(LoadURLRequestTest, CertificatesAreVerifiedAgainstTheTrustedAuthority)
{
    const std::string authority = LoadURLFixture("test-ca.pem");
    // The second row shows that the test authority counts only when it is named in the request,
    // and the third that naming it does not let in a self-signed certificate.
    const struct
    {
        const char* serverCertificate;
        std::string trusted;
        int status;
    } kCases[] = {
        {"server", authority, 200},
        {"server", "", kLoadURLNoResponse}, // the default store knows no test authority
        {"untrusted", authority, kLoadURLNoResponse},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.serverCertificate << " trusting " << c.trusted);
        CLoadURLTestServer server([](const httplib::Request&, httplib::Response& response)
                                  { response.set_content("secret", "text/plain"); },
                                  c.serverCertificate);
        CRequestRun run(server.Url("/"));
        run.request.certificateFile = c.trusted;
        run.Perform();
        EXPECT_EQ(run.state.status.load(), c.status);
        // A refused certificate must leave the body empty: nothing the server would send may reach
        // the state.
        EXPECT_EQ(run.state.body, c.status == 200 ? "secret" : "");
    }
}

TEST(LoadURLRequestTest, ARedirectionFromTLSToPlainTextEndsTheRun)
{
    // Stays false while the plain server starts, because its readiness request is answered without
    // the handler. Only a followed redirection can set it.
    bool isPlainReached = false;
    CLoadURLTestServer plain(
        [&](const httplib::Request&, httplib::Response& response)
        {
            isPlainReached = true;
            response.set_content("clear", "text/plain");
        });
    // The handler refers to the plain server, which is declared first and so is destroyed after
    // this one.
    CLoadURLTestServer secure([&](const httplib::Request&, httplib::Response& response)
                              { response.set_redirect(plain.Url("/clear")); },
                              "server");
    CRequestRun run(secure.Url("/"));
    // With the authority trusted, the TLS exchange itself succeeds, which leaves the step to plain
    // text as the reason why the run ends.
    run.request.certificateFile = LoadURLFixture("test-ca.pem");
    run.Perform();
    EXPECT_EQ(run.state.status.load(), kLoadURLNoResponse);
    EXPECT_FALSE(isPlainReached);
    // No response was accepted, so the response URL is still the requested one and not the
    // redirection's target.
    EXPECT_EQ(run.ResponseUrl(), secure.Url("/"));
}

TEST(LoadURLRequestTest, AKeptBodyBeyondTheLimitEndsTheRun)
{
    // One byte more than a kept body may have.
    const std::string oversized(kMaxLoadURLBodyBytes + 1, 'z');
    // The same bytes compressed. A run of one letter shrinks to far less than the limit, so this
    // case fails only if the inflated bytes are counted, not the received ones.
    const std::string inflatedOversized = Gzipped(oversized);
    const struct
    {
        const char* name;
        // Points at the strings above, so the table does not copy these large texts.
        const std::string* content;
        bool isGzipped;
        bool keepsBody;
        int status;
    } kCases[] = {
        {"plain", &oversized, false, true, kLoadURLNoResponse},
        {"gzip", &inflatedOversized, true, true, kLoadURLNoResponse},
        {"file only", &oversized, false, false, 200},
    };
    Mirren::System::Testing::CTempFolder folder;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CLoadURLTestServer server(
            [&](const httplib::Request&, httplib::Response& response)
            {
                if (c.isGzipped)
                    response.set_header("Content-Encoding", "gzip");
                response.set_content(*c.content, "application/octet-stream");
            });
        CRequestRun run(server.Url("/big"));
        // The limit belongs to the body kept in memory. When only the file is wanted, the same
        // oversized answer succeeds and is written in full.
        run.request.keepsBody = c.keepsBody;
        run.request.filePath = folder / c.name;
        run.Perform();
        EXPECT_EQ(run.state.status.load(), c.status);
        // An upper bound and not zero, since a run that breaks off may leave the part received so
        // far in the state.
        EXPECT_LE(run.state.body.size(), kMaxLoadURLBodyBytes);
        // ReadWholeFile gives an empty text for a missing file, so 0 covers a target that was
        // never created.
        EXPECT_EQ(ReadWholeFile(folder / c.name).size(), c.status == 200 ? oversized.size() : 0u);
    }
}

// A small gzip answer inflates to more than the response file takes: the run ends without a
// response and the file stays as it was; an answer of exactly the limit is written.
TEST(LoadURLRequestTest, AResponseFileBeyondItsLimitEndsTheRun)
{
    constexpr std::uint64_t kLimit = 1024 * 1024;
    const struct
    {
        const char* name;
        std::uint64_t bytes;
        int status;
    } kCases[] = {
        {"one byte beyond", kLimit + 1, kLoadURLNoResponse},
        {"much beyond", 64 * kLimit, kLoadURLNoResponse},
        {"exactly the limit", kLimit, 200},
    };
    Mirren::System::Testing::CTempFolder folder;
    const std::string target = folder / "saved.bin";
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that an untouched file is known by its 3 bytes, the 3u
        // expected below.
        std::ofstream(target, std::ios::binary | std::ios::trunc) << "old";
        const std::string zipped = Gzipped(std::string(c.bytes, '\0'));
        CLoadURLTestServer server(
            [&](const httplib::Request&, httplib::Response& response)
            {
                response.set_header("Content-Encoding", "gzip");
                response.set_content(zipped, "application/octet-stream");
            });
        CRequestRun run(server.Url("/zeros"));
        // With the body kept, the case of 64 MiB could end at the limit for kept bodies instead;
        // turned off, only maxFileBytes can end the run.
        run.request.keepsBody = false;
        run.request.filePath = target;
        run.request.maxFileBytes = kLimit;
        run.Perform();
        EXPECT_EQ(run.state.status.load(), c.status);
        EXPECT_EQ(ReadWholeFile(target).size(), c.status == 200 ? c.bytes : 3u);
    }
}

// A server that sends a byte every 3 s never lets a read time out: the run ends at its deadline,
// the timeout from its start, whether the bytes trickle before the headers end or in the body.
TEST(LoadURLRequestTest, ATricklingServerIsLeftAtTheRunsDeadline)
{
    // In the first case the filler bytes lengthen the value of X-Filler and the blank line that
    // ends the headers never comes. In the second the headers promise 100 bytes, but at most 10
    // follow, so the body stays incomplete.
    const struct
    {
        const char* name;
        const char* start;
    } kCases[] = {
        {"headers", "HTTP/1.1 200 OK\r\nX-Filler: "},
        {"body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Ten bytes at 3 s each make the 30 s that the server would take. Its destructor wakes the
        // waiting thread, so the test does not sit through the rest.
        Testing::CTricklingServer server(c.start, std::chrono::seconds(3), 10);
        CRequestRun run(server.Url("/"));
        run.request.timeoutSeconds = 2.0;
        // Taken after the server is set up, on a clock that never jumps, so that only the run is
        // measured.
        const auto begin = std::chrono::steady_clock::now();
        run.Perform();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_EQ(run.state.status.load(), kLoadURLNoResponse);
        // The deadline and a busy machine's slack, far short of the 30 s the server would take.
        EXPECT_GE(seconds, 1.9);
        EXPECT_LT(seconds, 8.0);
    }
}

TEST(LoadURLRequestTest, GzipBodiesArriveInflated)
{
    CLoadURLTestServer server(
        [](const httplib::Request&, httplib::Response& response)
        {
            // set_content sends the bytes as they are, so this header is what tells the client to
            // inflate them.
            response.set_header("Content-Encoding", "gzip");
            response.set_content(Gzipped("inflated text"), "application/octet-stream");
        });
    CRequestRun run(server.Url("/"));
    run.Perform();
    EXPECT_EQ(run.state.status.load(), 200);
    EXPECT_EQ(run.state.body, "inflated text");
}

TEST(LoadURLRequestTest, AResponseWithoutLengthReportsNoTotal)
{
    CLoadURLTestServer server(
        [](const httplib::Request&, httplib::Response& response)
        {
            // A chunked answer has no Content-Length, so the client cannot know the size in
            // advance.
            response.set_chunked_content_provider("text/plain",
                                                  [](size_t offset, httplib::DataSink& sink)
                                                  {
                                                      // offset is the number of bytes sent so far. The
                                                      // first call, at 0, writes "abc"; the next, at 3,
                                                      // ends the body. Returning true keeps the connection
                                                      // going in both.
                                                      if (offset < 3)
                                                          sink.write("abc", 3);
                                                      else
                                                          sink.done();
                                                      return true;
                                                  });
        });
    CRequestRun run(server.Url("/"));
    run.Perform();
    EXPECT_EQ(run.state.status.load(), 200);
    EXPECT_EQ(run.state.body, "abc");
    EXPECT_EQ(run.state.current, 3u);
    // 0 stands for an unknown total, while current still counts the 3 bytes received.
    EXPECT_EQ(run.state.total, 0u);
}

TEST(LoadURLRequestTest, CancellingDuringTheBodyEndsWithoutResponseAfterItsStatus)
{
    CLoadURLTestServer server(AnswerEndlessBody);
    CRequestRun run(server.Url("/"));
    // The body has no end of its own, so the run has to notice the cleared flag. By the first
    // update the status 200 has already been announced, and the final status then replaces it in
    // the state.
    run.listener.cancelAtUpdate = 1;
    run.Perform();
    EXPECT_EQ(run.listener.responses, std::vector<int>{200});
    EXPECT_EQ(run.state.status.load(), kLoadURLNoResponse);
}

TEST(LoadURLRequestTest, TheFileIsReplacedOnlyByACompleteResponse)
{
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // Together with the bytes above 0x7f it shows that the file is written without any conversion.
    const std::string bytes("\xff\xfe\0raw\x80", 7);
    Mirren::System::Testing::CTempFolder folder;
    const std::string target = folder / "saved.bin";
    // What counts is whether the body arrived whole, not whether the status is a success: a
    // complete 404 replaces "old", while a cancelled 200 does not.
    const struct
    {
        const char* name;
        int cancelAtUpdate;
        int status;
        std::string content;
    } kCases[] = {
        {"cancelled", 1, kLoadURLNoResponse, "old"},
        {"complete", -1, 200, bytes},
        {"not found is complete too", -1, 404, bytes},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::ofstream(target, std::ios::binary | std::ios::trunc) << "old";
        CLoadURLTestServer server(
            [&](const httplib::Request&, httplib::Response& response)
            {
                // status in the table is the outcome of the run. For the cancelled case the server
                // still has to send a real status, 200.
                response.status = c.status == kLoadURLNoResponse ? 200 : c.status;
                response.set_content(bytes, "application/octet-stream");
            });
        CRequestRun run(server.Url("/"));
        run.request.filePath = target;
        run.listener.cancelAtUpdate = c.cancelAtUpdate;
        run.Perform();
        EXPECT_EQ(run.state.status.load(), c.status);
        EXPECT_EQ(ReadWholeFile(target), c.content);
        // No temporary file is left beside the target.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(LoadURLRequestTest, AFileThatCannotBeOpenedLeavesTheRunGoing)
{
    CLoadURLTestServer server([](const httplib::Request&, httplib::Response& response)
                              { response.set_content("body", "text/plain"); });
    Mirren::System::Testing::CTempFolder folder;
    CRequestRun run(server.Url("/"));
    // The parent folders do not exist, so opening fails. The download goes on without a file, and
    // the status and body arrive as usual.
    run.request.filePath = folder / "missing/folder/file";
    run.Perform();
    EXPECT_EQ(run.state.status.load(), 200);
    EXPECT_EQ(run.state.body, "body");
}

TEST(LoadURLRequestTest, TheConnectionTimeoutIsInWholeSeconds)
{
    // Fractions are cut off, not rounded: 2.9 gives 2 and 0.5 gives 0. Negative values give 0, NaN
    // gives 300 and huge values stop at 86400. The last two need their own handling before the
    // conversion, because turning NaN or 1e300 into an integer type is undefined in C++.
    const struct
    {
        double seconds;
        std::time_t whole;
    } kCases[] = {
        {2.9, 2}, {0.5, 0}, {300.0, 300}, {-4.0, 0}, {std::nan(""), 300}, {1e300, 86400},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(GetLoadURLConnectionTimeoutSeconds(c.seconds), c.whole);
    }
}

} // namespace
} // namespace Mirren::AppEngine::ModelActions
