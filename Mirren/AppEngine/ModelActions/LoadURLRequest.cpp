// The LoadURL download over cpp-httplib: one GET per hop, redirections followed here rather than
// by the client, so that each hop is checked (count, TLS kept) and only the final response is
// published.
#include "Mirren/AppEngine/ModelActions/LoadURLRequest.h"

#include "Mirren/AppEngine/ModelActions/LoadURLAddress.h"
#include "Mirren/AppEngine/ModelActions/LoadURLResponseFile.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Mirren::AppEngine::ModelActions
{
namespace LoadURLRequestHops
{

constexpr double kDefaultTimeoutSeconds = 300.0;
constexpr double kMaxTimeoutSeconds = 24.0 * 60.0 * 60.0;

enum class EHopEnd
{
    kResponse,
    kRedirect,
    kFailed,
};

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string HeadersText(const httplib::Headers& headers)
{
    std::string text;
    for (const auto& [name, value] : headers)
        text += name + "=" + value + "\r\n";
    return text;
}

using CDeadline = std::chrono::steady_clock::time_point;

// Stops a client's request once the deadline passes, from a thread of its own: a server that
// sends a byte now and then, before its headers as well as in its body, never lets a read time
// out. Ends with the hop.
class CHopWatch
{
public:
    CHopWatch(httplib::Client& client, CDeadline deadline)
        : thread(
              [this, &client, deadline]
              {
                  std::unique_lock<std::mutex> guard(lock);
                  if (!ended.wait_until(guard, deadline, [this] { return isEnded; }))
                      client.stop();
              })
    {
    }
    CHopWatch(const CHopWatch&) = delete;
    CHopWatch& operator=(const CHopWatch&) = delete;
    ~CHopWatch()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            isEnded = true;
        }
        ended.notify_one();
        thread.join();
    }

private:
    std::mutex lock;
    std::condition_variable ended;
    bool isEnded = false;
    // Last: it starts once the members it waits on exist.
    std::thread thread;
};

// One GET of a run; the callbacks run on the calling thread, inside the client.
class CHop
{
public:
    CHop(const CLoadURLRequest& request, CLoadURLRequestState& state,
         ILoadURLRequestListener& listener, CLoadURLResponseFile& file, CDeadline deadline)
        : request(request), state(state), listener(listener), file(file), deadline(deadline)
    {
    }

    // kRedirect stores the redirection's Location in location.
    EHopEnd Run(const std::string& url, std::string& location)
    {
        CLoadURLAddress address;
        if (!DecomposeLoadURL(url, address) || IsPastDeadline())
            return EHopEnd::kFailed;
        httplib::Client client(address.origin);
        client.set_follow_location(false);
        client.enable_server_certificate_verification(true);
        if (!request.certificateFile.empty())
            client.set_ca_cert_path(request.certificateFile);
        client.set_connection_timeout(GetLoadURLConnectionTimeoutSeconds(request.timeoutSeconds),
                                      0);
        client.set_read_timeout(kLoadURLReadTimeoutSeconds, 0);
        const httplib::Headers headers = {{"User-Agent", kLoadURLUserAgent}};
        isRedirect = false;
        const CHopWatch watch(client, deadline);
        const httplib::Result result = client.Get(
            address.path, headers,
            [this](const httplib::Response& response) { return OnResponse(response); },
            [this](const char* data, std::size_t size) { return OnContent(data, size); },
            [this](std::uint64_t current, std::uint64_t total)
            { return OnProgress(current, total); });
        if (isRedirect)
        {
            location = redirectLocation;
            return EHopEnd::kRedirect;
        }
        return result && !IsPastDeadline() ? EHopEnd::kResponse : EHopEnd::kFailed;
    }

private:
    [[nodiscard]] bool IsPastDeadline() const
    {
        return std::chrono::steady_clock::now() >= deadline;
    }

    // Whether the run goes on: not cancelled, and its deadline not passed.
    [[nodiscard]] bool IsGoingOn() const
    {
        return state.isRunning.load() && !IsPastDeadline();
    }

    bool OnResponse(const httplib::Response& response)
    {
        if (!IsGoingOn())
            return false;
        if (request.followsRedirects && IsRedirectStatus(response.status) &&
            response.has_header("Location"))
        {
            // Its body is never read: the run goes on with the next hop.
            isRedirect = true;
            redirectLocation = response.get_header_value("Location");
            return false;
        }
        hasLength = response.has_header("Content-Length");
        state.status.store(response.status);
        if (request.keepsHeaders)
        {
            std::string text = HeadersText(response.headers);
            const std::lock_guard<std::mutex> guard(state.lock);
            state.headers = std::move(text);
        }
        listener.OnResponse();
        return state.isRunning.load();
    }

    bool OnContent(const char* data, std::size_t size)
    {
        if (!IsGoingOn())
            return false;
        if (file.IsOpen() && size > request.maxFileBytes - std::min(fileBytes, request.maxFileBytes))
            return false;
        fileBytes += size;
        {
            const std::lock_guard<std::mutex> guard(state.lock);
            if (request.keepsBody && state.body.size() + size > kMaxLoadURLBodyBytes)
                return false;
            if (request.keepsBody)
                state.body.append(data, size);
            // The client reports no progress for a body without length: the bytes received
            // are counted here.
            if (!hasLength)
                state.current += size;
        }
        file.Write(data, size);
        if (request.keepsBody || (!hasLength && request.reportsProgress))
            listener.OnUpdate();
        return state.isRunning.load();
    }

    bool OnProgress(std::uint64_t current, std::uint64_t total)
    {
        if (!IsGoingOn())
            return false;
        if (!hasLength)
            return state.isRunning.load();
        {
            const std::lock_guard<std::mutex> guard(state.lock);
            state.current = current;
            state.total = total;
        }
        if (request.reportsProgress)
            listener.OnUpdate();
        return state.isRunning.load();
    }

    const CLoadURLRequest& request;
    CLoadURLRequestState& state;
    ILoadURLRequestListener& listener;
    CLoadURLResponseFile& file;
    const CDeadline deadline;
    // The body bytes of the final response, which the file takes.
    std::uint64_t fileBytes = 0;
    bool isRedirect = false;
    bool hasLength = false;
    std::string redirectLocation;
};

// Follows redirections from request.url; true when a final response arrived. The last
// redirection's target becomes the response URL only then: a run without a response keeps the
// requested URL.
bool FollowHops(const CLoadURLRequest& request, CLoadURLRequestState& state, CHop& hop)
{
    std::string url = request.url;
    for (int redirects = 0;; ++redirects)
    {
        std::string location;
        const EHopEnd end = hop.Run(url, location);
        if (end == EHopEnd::kFailed)
            return false;
        if (end == EHopEnd::kResponse)
        {
            const std::lock_guard<std::mutex> guard(state.lock);
            state.responseUrl = url;
            return true;
        }
        const std::string target = ResolveLoadURLRedirect(url, location);
        if (target.empty() || redirects == kMaxLoadURLRedirects || IsLoadURLDowngrade(url, target))
            return false;
        url = target;
    }
}

} // namespace LoadURLRequestHops

void CLoadURLRequestState::Reset(const std::string& url)
{
    status.store(0);
    const std::lock_guard<std::mutex> guard(lock);
    headers.clear();
    body.clear();
    responseUrl = url;
    current = 0;
    total = 0;
    mayPost = true;
}

std::time_t GetLoadURLConnectionTimeoutSeconds(double timeoutSeconds) noexcept
{
    if (std::isnan(timeoutSeconds))
        timeoutSeconds = LoadURLRequestHops::kDefaultTimeoutSeconds;
    if (timeoutSeconds < 0.0)
        return 0;
    return static_cast<std::time_t>(
        std::min(timeoutSeconds, LoadURLRequestHops::kMaxTimeoutSeconds));
}

void PerformLoadURLRequest(const CLoadURLRequest& request, CLoadURLRequestState& state,
                           ILoadURLRequestListener& listener)
{
    const LoadURLRequestHops::CDeadline deadline =
        std::chrono::steady_clock::now() +
        std::chrono::seconds(GetLoadURLConnectionTimeoutSeconds(request.timeoutSeconds));
    CLoadURLResponseFile file;
    if (!request.filePath.empty())
        (void)file.Open(request.filePath);
    LoadURLRequestHops::CHop hop(request, state, listener, file, deadline);
    if (!LoadURLRequestHops::FollowHops(request, state, hop))
    {
        state.status.store(kLoadURLNoResponse);
        return;
    }
    (void)file.Commit();
}

} // namespace Mirren::AppEngine::ModelActions
