// corvex-net-fault-relay: relays TCP connections to a target and misbehaves on a script of timed
// steps, for tests that run peers in separate network namespaces.
#include "tools/net-fault-relay/Endpoint.h"
#include "tools/net-fault-relay/FaultScript.h"
#include "tools/net-fault-relay/Relay.h"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace
{

using namespace Corvex::NetFaultRelay;

constexpr const char* kUsage =
    "usage: corvex-net-fault-relay --listen ADDR:PORT --to ADDR:PORT\n"
    "           [--script FILE | --step \"MS ACTION...\"]... [--seconds S]\n"
    "           [--max-held BYTES] [--seed N]\n"
    "  IPv6 addresses in brackets: [::1]:9000. Script lines: MS followed by actions:\n"
    "  delay MS, jitter MS, throttle RATE (bytes/s, 64k, 2m; 0 = off), stall MS, cut,\n"
    "  refuse MS (new connections are accepted and reset), normal. '#' starts a comment.\n";

struct COptions
{
    CRelayConfig config;
    int64_t seconds = 0;
};

bool ParseNumber(std::string_view text, int64_t& value)
{
    // The whole text must be used up, so \"64k\" fails here, as do empty text and numbers beyond
    // int64_t. A value such as -5 parses but is turned down by the last check.
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool ReadScriptFile(const std::string& path, std::vector<CFaultStep>& steps, std::string& error)
{
    std::ifstream file(path);
    if (!file)
    {
        error = "cannot read the script " + path;
        return false;
    }
    // Reads the whole file into memory, since the parser works on one complete text.
    std::stringstream text;
    text << file.rdbuf();
    return ParseFaultScript(text.str(), path, steps, error);
}

// Takes one option and its value; false with the error on a bad one.
bool TakeOption(std::string_view name, const std::string& value, COptions& options,
                std::string& error)
{
    CRelayConfig& config = options.config;
    int64_t number = 0;
    if (name == "--listen" || name == "--to")
    {
        // Both options share the parsing and the error text; only the endpoint that gets filled
        // differs.
        CEndpoint& endpoint = name == "--listen" ? config.listen : config.target;
        if (ParseEndpoint(value, endpoint))
            return true;
        error = std::string(name) + ": bad address '" + value + "', expected ADDR:PORT";
        return false;
    }
    if (name == "--script")
        return ReadScriptFile(value, config.script, error);
    // Steps from files and from the command line go to the same config.script. They need not be in
    // time order, because CRelayLoop sorts its copy.
    if (name == "--step")
        return ParseFaultScript(value, "--step", config.script, error);
    // Every option still left takes a number that is not negative, so the value is parsed before
    // the name is told apart.
    if (!ParseNumber(value, number))
    {
        error = std::string(name) + ": bad number '" + value + "'";
        return false;
    }
    // The seed keeps only its low 32 bits, so 4294967297 gives the same jitter as 1.
    if (name == "--seconds")
        options.seconds = number;
    else if (name == "--max-held" && number > 0)
        config.maxHeldBytesPerConnection = static_cast<size_t>(number);
    else if (name == "--seed")
        config.jitterSeed = static_cast<uint32_t>(number);
    else
    {
        error = "unknown option " + std::string(name);
        return false;
    }
    return true;
}

bool ParseOptions(int argc, char** argv, COptions& options, std::string& error)
{
    // Options come strictly in pairs of name and value, so a last name without a value is an
    // error.
    for (int index = 1; index < argc; index += 2)
    {
        if (index + 1 >= argc)
        {
            error = std::string(argv[index]) + " needs a value";
            return false;
        }
        if (!TakeOption(argv[index], argv[index + 1], options, error))
            return false;
    }
    // Only the target needs a port. With a listening port of 0 the system picks a free one, which
    // main prints after the start.
    if (options.config.listen.host.empty() || options.config.target.host.empty() ||
        options.config.target.port == 0)
    {
        error = "--listen and --to (with a port) are required";
        return false;
    }
    return true;
}

// Waits for SIGINT or SIGTERM, or for the given seconds when not 0. The signals are blocked by
// the caller before any thread starts, so that they arrive here only.
void WaitForEnd(const sigset_t& signals, int64_t seconds)
{
    // Without a time limit only a signal ends the wait.
    if (seconds <= 0)
    {
        int received = 0;
        sigwait(&signals, &received);
        return;
    }
    const timespec timeout = {static_cast<time_t>(seconds), 0};
    // A received signal gives its positive number and an expired timeout gives EAGAIN, and both
    // end the wait. Only an interruption by some other signal handler tries again.
    while (sigtimedwait(&signals, nullptr, &timeout) < 0 && errno == EINTR)
    {
    }
}

void PrintCounters(const CRelayCounters& counters)
{
    // The casts match %llu whatever type the platform uses for 64-bit counters.
    std::printf("bytes to target: %llu\nbytes to client: %llu\n",
                static_cast<unsigned long long>(counters.bytesToTarget),
                static_cast<unsigned long long>(counters.bytesToClient));
    std::printf("connections accepted: %llu, cut: %llu, refused: %llu, target unreachable: %llu\n",
                static_cast<unsigned long long>(counters.accepted),
                static_cast<unsigned long long>(counters.cut),
                static_cast<unsigned long long>(counters.refused),
                static_cast<unsigned long long>(counters.targetFailures));
}

} // namespace

int main(int argc, char** argv)
{
    COptions options;
    std::string error;
    // Without arguments error stays empty and only the usage is printed. Bad usage exits with 2, a
    // failed start with 1.
    if (argc < 2 || !ParseOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "%s%s", error.empty() ? "" : (error + "\n").c_str(), kUsage);
        return 2;
    }
    // Called on the loop's thread right after a step was applied. The flush lets a test that reads
    // the output through a pipe see the step at once, since stdout is then not flushed line by
    // line.
    options.config.onStep = [](const CFaultStep& step, int64_t elapsedMs)
    {
        std::printf("[%lld ms] %s\n", static_cast<long long>(elapsedMs),
                    FormatFaultStep(step).c_str());
        std::fflush(stdout);
    };
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit the mask, so this must come before Start. Unblocked, either signal would end
    // the process before the relay is stopped and the counters are printed.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // options is declared earlier and so outlives the relay, whose loop keeps a reference to its
    // configuration.
    CFaultRelay relay(options.config);
    if (!relay.Start(error))
    {
        std::fprintf(stderr, "corvex-net-fault-relay: %s\n", error.c_str());
        return 1;
    }
    std::printf("relaying %s port %d to %s port %d\n", options.config.listen.host.c_str(),
                relay.GetListenPort(), options.config.target.host.c_str(),
                options.config.target.port);
    std::fflush(stdout);
    WaitForEnd(signals, options.seconds);
    // Stopped first, so that the counters are final and include the connections cut at the end.
    relay.Stop();
    PrintCounters(relay.GetCounters());
    return 0;
}
