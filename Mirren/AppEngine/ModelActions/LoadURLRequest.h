// One download of the LoadURL action, apart from the model: the state its worker shares with the
// model's thread, and the GET itself over the HTTP client, redirections, size limit and response
// file included.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

namespace Mirren::AppEngine::ModelActions
{

// A body kept for a string stops the run beyond this size, counted after gzip is inflated: a
// server could otherwise make the model's thread copy without end.
inline constexpr std::size_t kMaxLoadURLBodyBytes = 16 * 1024 * 1024;
// A response file stops the run beyond this size, counted after gzip is inflated, so that a
// small answer cannot fill the disk: the file is then not written.
inline constexpr std::uint64_t kMaxLoadURLFileBytes = std::uint64_t{256} * 1024 * 1024;
// Redirections followed in one run; the next one ends the run without a response.
inline constexpr int kMaxLoadURLRedirects = 20;
// The wait for each read of the response.
inline constexpr std::time_t kLoadURLReadTimeoutSeconds = 5;
// The status of a run that ended without a response.
inline constexpr std::int32_t kLoadURLNoResponse = 1;
// The value of the User-Agent header of every request.
inline constexpr const char* kLoadURLUserAgent = "Mirren-HttpClient";

// What the worker of one action shares with the model's thread. isRunning and status are read
// and written by both without the lock; the lock guards the other fields.
class CLoadURLRequestState
{
public:
    // Starts a run of url: status 0, empty headers and body, responseUrl url, counts 0, mayPost.
    void Reset(const std::string& url);

    // Clearing it cancels the run at the client's next callback.
    std::atomic<bool> isRunning{false};
    // -1 before the first run, 0 while a run waits for its response, then the response's status,
    // or kLoadURLNoResponse when the run ended without one.
    std::atomic<std::int32_t> status{-1};

    std::mutex lock;
    // "name=value\r\n" per header of the response.
    std::string headers;
    // The body bytes received so far.
    std::string body;
    // The URL of the last request sent: the requested URL, then each redirection's target.
    std::string responseUrl;
    std::uint64_t current = 0;
    // As the response declares it; 0 when it does not.
    std::uint64_t total = 0;
    // True when no update publication is waiting on the model's thread.
    bool mayPost = true;
};

// Told by the worker, on the worker's thread, what changed in the state.
class ILoadURLRequestListener
{
public:
    // The final response's status and headers are in the state.
    virtual void OnResponse() = 0;
    // More body bytes or new counts are in the state.
    virtual void OnUpdate() = 0;
    virtual ~ILoadURLRequestListener() {}
};

// The settings of one run, copied for the worker before it starts.
struct CLoadURLRequest
{
    // The URL after the "http://" prefix rule.
    std::string url;
    // The resolved response file path; empty for none.
    std::string filePath;
    // Certificates to trust instead of OpenSSL's default store; empty for the default store.
    std::string certificateFile;
    // The connection timeout, and the deadline of the whole run from its start (every
    // redirection, the response and its body), in GetLoadURLConnectionTimeoutSeconds.
    double timeoutSeconds = 300.0;
    // The most bytes the response file takes.
    std::uint64_t maxFileBytes = kMaxLoadURLFileBytes;
    bool followsRedirects = true;
    // A body string is bound: the body is kept in the state (and limited), and each block asks
    // for an update.
    bool keepsBody = false;
    bool keepsHeaders = false;
    // A progress or max progress parameter is bound: each progress report asks for an update.
    bool reportsProgress = false;
};

// The whole seconds of a connection timeout: truncated toward zero; a negative one gives 0, one
// that is not a number the default of 300 seconds, and a huge one a day.
[[nodiscard]] std::time_t GetLoadURLConnectionTimeoutSeconds(double timeoutSeconds) noexcept;

// Performs the GET of request.url on the calling thread. On return, state.status is the final
// response's status or kLoadURLNoResponse (no connection, timeout, the run's deadline passed,
// TLS failure, a refused or 21st redirection, a body or file beyond its limit, cancellation),
// and state.responseUrl the URL whose response arrived, or request.url when none did. The
// response file replaces its target only when a response was complete.
void PerformLoadURLRequest(const CLoadURLRequest& request, CLoadURLRequestState& state,
                           ILoadURLRequestListener& listener);

} // namespace Mirren::AppEngine::ModelActions
