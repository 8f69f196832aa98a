// corvex-net-delay-line: a link of our own between two network namespaces, for tests of long
// and slow routes on a machine without a queueing discipline that delays: IP packets copied
// between a TUN device in each namespace after a delay, with jitter, through a bottleneck of
// limited rate.
#include "tools/net-delay-line/DelayLine.h"
#include "tools/net-delay-line/DelayLineOptions.h"
#include "tools/net-delay-line/TunDevice.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace
{

using namespace Corvex::NetDelayLine;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// The machine refuses a TUN device or entering a namespace: a test reports itself skipped.
constexpr int kExitRefused = 3;

int ExitFor(EOpenFailure failure, const std::string& error)
{
    std::fprintf(stderr, "corvex-net-delay-line: %s\n", error.c_str());
    return failure == EOpenFailure::kRefused ? kExitRefused : kExitFailure;
}

// Makes device A where the program starts (or in its namespace), then enters B's namespace and
// makes device B there; false with the error.
bool OpenEnds(const CDelayLineOptions& options, int& tunA, int& tunB, std::string& error,
              EOpenFailure& failure)
{
    if (!options.netnsA.empty() && !EnterNetworkNamespace(options.netnsA, error, failure))
        return false;
    tunA = OpenTunDevice(options.tunA, error, failure);
    if (tunA < 0)
        return false;
    if (!EnterNetworkNamespace(options.netnsB, error, failure))
        return false;
    tunB = OpenTunDevice(options.tunB, error, failure);
    return tunB >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    CDelayLineOptions options;
    std::string error;
    if (!ParseDelayLineOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "%s%s", error.empty() ? "" : (error + "\n").c_str(), kUsage);
        return kExitUsage;
    }
    // The end's signals are read in the loop's poll, never by a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalDescriptor = signalfd(-1, &signals, SFD_CLOEXEC);
    if (signalDescriptor < 0)
        return ExitFor(EOpenFailure::kFailed, "cannot read signals");

    int tunA = -1;
    int tunB = -1;
    EOpenFailure failure = EOpenFailure::kNone;
    if (!OpenEnds(options, tunA, tunB, error, failure))
        return ExitFor(failure, error);
    std::printf("ready: %s and %s joined for %lld s\n", options.tunA.c_str(),
                options.tunB.c_str(), static_cast<long long>(options.seconds));
    std::fflush(stdout);
    CDelayLine line(options, tunA, tunB);
    line.Run(signalDescriptor, stdout);
    line.PrintCounters(stdout);
    close(tunA);
    close(tunB);
    close(signalDescriptor);
    return 0;
}
