// corvex-mixer-peer: one end of the networked mixer's route between two processes, run by the
// product's core in this process (the mixer as the product's plug-in builds it, without a VST3
// host), with every reading a user sees of the bus in its status lines.
//
//   corvex-mixer-peer send IN.wav --to HOST:PORT [--bus N] [--compression K] [--seconds S]
//                     [--clock-skew PPM] [--block N] [--status-every S] [--nickname NAME]
//                     [--realtime-priority P]
//   corvex-mixer-peer receive OUT.wav --port PORT [--bus N] [--seconds S] [--upnp]
//                     [--no-drift-comp] [--clock-skew PPM] [--block N] [--rcv-buffer FRAMES]
//                     [--status-every S] [--nickname NAME]
//                     [--realtime-priority P]
//
// --rt-watch runs it under the real-time watch, strict (see RealTimeWatch.h).
#include "tools/mixer-peer/MixerPeer.h"
#include "tools/vst3-host/PeerOptions.h"
#include "tools/vst3-host/RealTimeWatch.h"

#include "tools/rt-watch/RTWatch.h"

#include <cstring>
#include <iostream>
#include <vector>

namespace
{
constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

int Usage()
{
    std::cerr << "usage: corvex-mixer-peer send IN.wav " << Corvex::VST3Host::kSendUsage
              << "\n       corvex-mixer-peer receive OUT.wav " << Corvex::VST3Host::kReceiveUsage
              << "\n       either with --rt-watch: under the real-time watch, strict\n"
                 "each runs the product's mixer in real time on a clock skewed by PPM, printing"
                 " what a user sees of the bus every S seconds (1 by default); receive writes"
                 " its master output at the end or at SIGINT/SIGTERM\n";
    return kExitUsage;
}
} // namespace

int main(int argc, char** argv)
{
    // The run under the watch gets the arguments as given, --rt-watch among them.
    std::vector<char*> arguments(argv, argv + argc + 1);
    if (Corvex::VST3Host::TakeWatchOption(argc, argv) && !Corvex::RTWatch::IsWatching())
    {
        Corvex::VST3Host::ExecuteUnderWatch(arguments.data(), std::cerr);
        return kExitFailure;
    }
    if (argc < 3)
        return Usage();
    const bool isSend = std::strcmp(argv[1], "send") == 0;
    const bool isReceive = std::strcmp(argv[1], "receive") == 0;
    Corvex::VST3Host::CNetworkPeerOptions options;
    if (!(isSend || isReceive) ||
        !Corvex::VST3Host::ParsePeerOptions(argc, argv, 3, isSend, options))
        return Usage();
    Corvex::MixerPeer::CMixerPeer peer;
    return isSend ? Corvex::VST3Host::RunNetworkSend(peer, argv[2], options, std::cout, std::cerr)
                  : Corvex::VST3Host::RunNetworkReceive(peer, argv[2], options, std::cout,
                                                        std::cerr);
}
