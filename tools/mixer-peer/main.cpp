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
//   corvex-mixer-peer editor-send IN.wav [--seconds S] [--block N] [--clock-skew PPM]
//                     [--status-every S] [--realtime-priority P] [--ui TIME:ACTION:ARG]...
//                     [--show ID]...
//   corvex-mixer-peer editor-receive OUT.wav (the same options)
//
// The editor's modes set nothing up themselves: the product's editor is open on the headless
// desktop, and the user's clicks, typing and keys are the --ui steps (UIScript.h), at seconds
// from the start or at the "end"; the status lines show what the skin's model holds under each
// --show id, which is what the editor shows.
//
// --rt-watch runs it under the real-time watch, strict (see RealTimeWatch.h).
#include "tools/mixer-peer/EditorRun.h"
#include "tools/mixer-peer/LineOutput.h"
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
              << "\n       corvex-mixer-peer editor-send IN.wav "
              << Corvex::MixerPeer::kEditorRunUsage
              << "\n       corvex-mixer-peer editor-receive OUT.wav "
              << Corvex::MixerPeer::kEditorRunUsage
              << "\n       any of them with --rt-watch: under the real-time watch, strict\n"
                 "each runs the product's mixer in real time on a clock skewed by PPM, printing"
                 " what a user sees of the bus every S seconds (1 by default); receive writes"
                 " its master output at the end or at SIGINT/SIGTERM. The editor's modes open"
                 " the product's editor on the headless desktop and set the mixer up only by the"
                 " --ui steps: TIME is seconds from the start or \"end\"; ACTION click or"
                 " doubleclick (ARG X,Y in the skin, or the model id of the control), type (ARG"
                 " the text), key (ARG a key's name, a letter or a digit, after Control+ or"
                 " Shift+ when held) or picture (ARG a PNG path); each --show ID adds what the"
                 " skin's model holds under ID to the status lines\n";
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
    const bool isEditorSend = std::strcmp(argv[1], "editor-send") == 0;
    if (isEditorSend || std::strcmp(argv[1], "editor-receive") == 0)
    {
        Corvex::MixerPeer::CEditorRunOptions editorOptions;
        if (!Corvex::MixerPeer::ParseEditorRunOptions(argc, argv, 3, editorOptions))
            return Usage();
        Corvex::MixerPeer::CLineSink output(stdout);
        return isEditorSend
                   ? Corvex::MixerPeer::RunEditorSend(argv[2], editorOptions, output, std::cerr)
                   : Corvex::MixerPeer::RunEditorReceive(argv[2], editorOptions, output,
                                                         std::cerr);
    }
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
