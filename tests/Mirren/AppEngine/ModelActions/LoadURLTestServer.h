// What the download tests share: a cpp-httplib server on 127.0.0.1 at an ephemeral port that
// answers every GET with the test's handler, plain or over TLS with the fixtures' certificates,
// a loopback port that refuses connections, a server that trickles its answer, and the bytes of
// a downloaded file.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Mirren::AppEngine::ModelActions::Testing
{

// The certificates of tests/fixtures/loadurl (see make-certificates.sh there).
inline std::string LoadURLFixture(const std::string& name)
{
    return std::string(CORVEX_FIXTURES_DIR) + "/loadurl/" + name;
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

using LoadURLHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Answers with a body without end, sent in blocks, until the client goes away: a block a
// millisecond, so that no test's run reaches the kept body's limit (at full speed, under the
// thread sanitizer on a busy machine, a run reached its 16 MiB and ended before the test acted).
inline void AnswerEndlessBody(const httplib::Request&, httplib::Response& response)
{
    response.set_chunked_content_provider("text/plain",
                                          [](size_t, httplib::DataSink& sink)
                                          {
                                              std::this_thread::sleep_for(
                                                  std::chrono::milliseconds(1));
                                              return sink.write("block", 5);
                                          });
}

// Listens from construction to destruction; the handler runs on the server's threads. The
// constructor returns once the server answers.
class CLoadURLTestServer
{
public:
    // certificate: "" for plain HTTP, else the stem of a certificate and key pair of the fixtures
    // ("server" signed by the test authority, "untrusted" self-signed).
    explicit CLoadURLTestServer(LoadURLHandler handler, const std::string& certificate = "")
        : handler(std::move(handler)), isSecure(!certificate.empty())
    {
        if (isSecure)
            server =
                std::make_unique<httplib::SSLServer>(LoadURLFixture(certificate + ".pem").c_str(),
                                                     LoadURLFixture(certificate + ".key").c_str());
        else
            server = std::make_unique<httplib::Server>();
        server->Get(".*", [this](const httplib::Request& request, httplib::Response& response)
                    { Answer(request, response); });
        port = server->bind_to_any_port("127.0.0.1");
        EXPECT_GT(port, 0);
        thread = std::thread([this] { server->listen_after_bind(); });
        // The first answer proves the accept loop runs, so that stop() always ends it.
        if (isSecure)
        {
            httplib::SSLClient client("127.0.0.1", port);
            client.enable_server_certificate_verification(false);
            EXPECT_TRUE(client.Get(kReadyPath));
        }
        else
        {
            httplib::Client client("127.0.0.1", port);
            EXPECT_TRUE(client.Get(kReadyPath));
        }
    }
    CLoadURLTestServer(const CLoadURLTestServer&) = delete;
    CLoadURLTestServer& operator=(const CLoadURLTestServer&) = delete;
    ~CLoadURLTestServer()
    {
        server->stop();
        thread.join();
    }

    // The URL of path on this server.
    [[nodiscard]] std::string Url(const std::string& path) const
    {
        return std::string(isSecure ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) +
               path;
    }

    [[nodiscard]] int Port() const noexcept { return port; }

private:
    static constexpr const char* kReadyPath = "/.ready";

    void Answer(const httplib::Request& request, httplib::Response& response)
    {
        if (request.path == kReadyPath)
            response.set_content("ready", "text/plain");
        else
            handler(request, response);
    }

    LoadURLHandler handler;
    bool isSecure;
    std::unique_ptr<httplib::Server> server;
    int port = -1;
    std::thread thread;
};

// A TCP socket bound to an ephemeral port of 127.0.0.1, listening for one connection or not;
// port receives the port.
inline int BindLoopbackSocket(int& port, bool isListening)
{
    const int bound = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(bound, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    if (isListening)
    {
        EXPECT_EQ(::listen(bound, 1), 0);
    }
    socklen_t length = sizeof(address);
    EXPECT_EQ(::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port = ntohs(address.sin_port);
    return bound;
}

// A port of 127.0.0.1 taken at construction and held without listening: while it lives, no
// other program can take it and every connection to it is refused.
class CRefusingPort
{
public:
    CRefusingPort() : socket(BindLoopbackSocket(port, false)) {}
    CRefusingPort(const CRefusingPort&) = delete;
    CRefusingPort& operator=(const CRefusingPort&) = delete;
    ~CRefusingPort()
    {
        if (socket >= 0)
            ::close(socket);
    }

    // The URL of path at this port.
    [[nodiscard]] std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    // Before the socket, which the constructor binds and whose port it writes here.
    int port = 0;
    int socket = -1;
};

// A server on 127.0.0.1 that takes one connection, reads the request, sends a start at once and
// then one byte of filler every interval, each inside the read timeout of its client, until the
// client goes away, the bytes run out or the server is destroyed.
class CTricklingServer
{
public:
    CTricklingServer(std::string start, std::chrono::milliseconds interval, int bytes)
    {
        listening = BindLoopbackSocket(port, true);
        thread = std::thread([this, start = std::move(start), interval, bytes]
                             { Serve(start, interval, bytes); });
    }
    CTricklingServer(const CTricklingServer&) = delete;
    CTricklingServer& operator=(const CTricklingServer&) = delete;
    ~CTricklingServer()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            isStopping = true;
        }
        stopping.notify_one();
        ::shutdown(listening, SHUT_RDWR);
        thread.join();
        ::close(listening);
    }

    [[nodiscard]] std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    void Serve(const std::string& start, std::chrono::milliseconds interval, int bytes)
    {
        const int connection = ::accept(listening, nullptr, nullptr);
        if (connection < 0)
            return;
        // The request's head, in one read or several.
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<size_t>(got));
        }
        bool isSent = ::send(connection, start.data(), start.size(), MSG_NOSIGNAL) ==
                      static_cast<ssize_t>(start.size());
        for (int sent = 0; isSent && sent < bytes; ++sent)
        {
            std::unique_lock<std::mutex> guard(lock);
            if (stopping.wait_for(guard, interval, [this] { return isStopping; }))
                break;
            isSent = ::send(connection, "a", 1, MSG_NOSIGNAL) == 1;
        }
        ::close(connection);
    }

    int listening = -1;
    int port = 0;
    std::mutex lock;
    std::condition_variable stopping;
    bool isStopping = false;
    std::thread thread;
};

} // namespace Mirren::AppEngine::ModelActions::Testing
