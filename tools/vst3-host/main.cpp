// corvex-vst3-host: loads a VST3 bundle as a host does and either prints what it announces, runs
// a WAV file through one instance offline, runs the networked mixer's demonstration, or runs one
// end of a route between two processes (send or receive) and checks what the receiver wrote.
//
//   corvex-vst3-host BUNDLE info
//   corvex-vst3-host BUNDLE process IN.wav OUT.wav [--block N] [--in-place] [--vary]
//                    [--param ID=VALUE]... [--set NAME=VALUE]... [--save-state FILE]
//                    [--load-state FILE] [--automate TITLE]... [--automate-period-ms N]
//                    [--reset-defaults] [--all-buses [--inactive-output N]]
//                    [--transport stopped|playing|recording] [--record FROM-TO]...
//   corvex-vst3-host BUNDLE demo IN.wav OUT.wav [--block N] [--port N] [--tail-ms N] [--unpaced]
//                    [--automate INSTANCE:TITLE]... [--automate-period-ms N]
//                    [--restart-receiver-ms N] [--stalled-peer] [--realtime-priority P]
//   corvex-vst3-host BUNDLE send IN.wav --to HOST:PORT [--bus N] [--compression K] [--seconds S]
//                    [--clock-skew PPM] [--block N] [--status-every S] [--nickname NAME]
//                    [--realtime-priority P]
//   corvex-vst3-host BUNDLE receive OUT.wav --port PORT [--bus N] [--seconds S] [--upnp]
//                    [--no-drift-comp] [--clock-skew PPM] [--block N] [--rcv-buffer FRAMES]
//                    [--status-every S] [--nickname NAME]
//                    [--realtime-priority P]
//   corvex-vst3-host BUNDLE editor [--seconds S [--reopen | --cycles N] [--closed C]
//                    [--param ID=VALUE]...]
//                    [--play IN.wav [--block N] [--transport stopped|playing|recording]
//                    [--record FROM-TO]...] [--parent XID | [--embed tiny|sized]
//                    [--move DX,DY[,DW,DH]]]
//   corvex-vst3-host compare SENT.wav RECEIVED.wav [--min-seconds S] [--max-rms-error E]
//   corvex-vst3-host compare SENT.wav RECEIVED.wav --stretches
//
// --rt-watch with any of them runs it under the real-time watch (see RealTimeWatch.h).
#include "tools/vst3-host/EditorSession.h"
#include "tools/vst3-host/NamedParameters.h"
#include "tools/vst3-host/NetworkDemo.h"
#include "tools/vst3-host/PortStrangers.h"
#include "tools/vst3-host/NetworkPeer.h"
#include "tools/vst3-host/OfflineRun.h"
#include "tools/vst3-host/PeerOptions.h"
#include "tools/vst3-host/PluginReport.h"
#include "tools/vst3-host/RealTimeWatch.h"
#include "tools/vst3-host/ReceivedAudioCheck.h"
#include "tools/vst3-host/ReceivedStretches.h"
#include "tools/vst3-host/VST3Bundle.h"

#include "tools/rt-watch/RTWatch.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Corvex::VST3Host::CEditorOptions;
using Corvex::VST3Host::CNetworkDemoOptions;
using Corvex::VST3Host::CNetworkPeerOptions;
using Corvex::VST3Host::COfflineOptions;
using Corvex::VST3Host::kLongestSeconds;
using Corvex::VST3Host::kHighestPort;
using Corvex::VST3Host::kLowestPort;
using Corvex::VST3Host::ParseDouble;
using Corvex::VST3Host::ParseInt;
using Corvex::VST3Host::ParsePeerOptions;

// Exit code for a command line that is refused, which happens before the bundle is opened. It
// differs from kExitFailure, so a script can tell a mistyped option from a plug-in that did not
// load.
constexpr int kExitUsage = 2;
// Returned when the bundle does not load, when the start under the watch comes back, and when info
// or process reports failure. The other commands hand on the code that their own run function
// returns.
constexpr int kExitFailure = 1;

// Prints to the error stream, which keeps standard output for the reports, and returns the exit
// code so that a caller can end with "return Usage()". The send and receive lines and the default
// automation period come from the constants of the code that uses them, so those parts of the text
// follow a change there; every other option has to be edited here by hand.
int Usage()
{
    std::cerr << "usage: corvex-vst3-host BUNDLE info\n"
                 "       corvex-vst3-host BUNDLE process IN.wav OUT.wav [--block N] [--in-place]"
                 " [--vary] [--param ID=VALUE]... [--set NAME=VALUE]... [--save-state FILE]"
                 " [--load-state FILE] [--automate TITLE]... [--automate-period-ms N]"
                 " [--reset-defaults] [--all-buses [--inactive-output N]]"
                 " [--transport stopped|playing|recording] [--record FROM-TO]...\n"
                 "       corvex-vst3-host BUNDLE demo IN.wav OUT.wav [--block N] [--port N]"
                 " [--tail-ms N] [--unpaced] [--automate INSTANCE:TITLE]..."
                 " [--automate-period-ms N] [--restart-receiver-ms N] [--stalled-peer]"
                 " [--realtime-priority P]\n"
              << "       corvex-vst3-host BUNDLE send IN.wav " << Corvex::VST3Host::kSendUsage
              << "\n       corvex-vst3-host BUNDLE receive OUT.wav "
              << Corvex::VST3Host::kReceiveUsage
              << "\n"
                 "       corvex-vst3-host BUNDLE editor [--seconds S [--reopen | --cycles N]"
                 " [--closed C] [--param ID=VALUE]...] [--play IN.wav [--block N]"
                 " [--transport stopped|playing|recording] [--record FROM-TO]...]"
                 " [--parent XID | [--embed tiny|sized] [--move DX,DY[,DW,DH]]]\n"
                 "       corvex-vst3-host compare SENT.wav RECEIVED.wav [--min-seconds S]"
                 " [--max-rms-error E]\n"
                 "       corvex-vst3-host compare SENT.wav RECEIVED.wav --stretches\n"
                 "       corvex-vst3-host strangers HOST PORT COUNT SECONDS\n"
                 "       any of them with --rt-watch: under the real-time watch, strict\n"
                 "send and receive run one instance each, in real time on a clock skewed by PPM;"
                 " receive writes its master output at the end or at SIGINT/SIGTERM; compare"
                 " finds the lag and the longest run of identical frames, or with --max-rms-error the RMS"
                 " error after the lag, or with --stretches the silent gaps and each stretch of"
                 " sound's own lag; strangers keeps COUNT connections to the receive port that say Connect"
                 " and nothing else open for SECONDS, each opened again once closed\n"
                 "editor opens the plug-in's editor on the X display of DISPLAY, in a window"
                 " of its own or in the X window XID, until the window is closed or for S"
                 " seconds, with --reopen closed and opened again halfway, with --cycles opened"
                 " and closed N times in a row (the process's threads and resident memory"
                 " printed after the first closing and the last), with --closed left closed"
                 " C seconds before each opening again; --param sets a normalized"
                 " value through the controller halfway; --play plays IN.wav, looped, through"
                 " the instance on a thread of the host's in real-time blocks of N frames"
                 " (default 512) while the editor is open, the transport playing unless"
                 " --transport says otherwise; --embed gives the editor a child of"
                 " the host's window, made 1x1 (tiny) or at the editor's size (sized) and hidden,"
                 " sized and shown right after the attaching; --move moves the host's window"
                 " by DX,DY (and grows it by DW,DH) halfway\n"
                 "--transport is what process and the editor's playing report to the plug-in"
                 " with each block (process: nothing by default); --record FROM-TO records"
                 " from FROM to TO seconds into the run while the host plays throughout\n"
                 "--realtime-priority runs the block loop of demo, send and receive at the"
                 " first-in-first-out real-time priority P, where the machine grants one, as a"
                 " host runs its audio thread\n"
                 "--automate moves a parameter (by its title; in demo, of instance A, B or C) at"
                 " every block, a triangle over its whole range every "
              << Corvex::VST3Host::CParameterSweep::kDefaultPeriodMs
              << " ms or the period given\n";
    return kExitUsage;
}

// Splits at the first '=' and appends one pair only when both sides parse completely, so a refused
// text leaves params as it was. "7=0.5" gives id 7 and value 0.5; "=0.5", "7=" and "7=0.5x" are
// refused. The value's range is not checked here; the editor's options do that for themselves
// after the call.
bool ParseParam(const std::string& text,
                std::vector<std::pair<Steinberg::Vst::ParamID, double>>& params)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    unsigned id = 0;
    const auto idResult = std::from_chars(text.data(), text.data() + equals, id);
    // Both tests are needed: from_chars stops at the first character it cannot use and still
    // reports success, so "7a=0.5" would pass as id 7 without the comparison of the end pointer. A
    // minus sign or a number too large for unsigned is reported through ec.
    if (idResult.ec != std::errc() || idResult.ptr != text.data() + equals)
        return false;
    double value = 0.0;
    const char* valueStart = text.data() + equals + 1;
    // from_chars ignores the locale, so the decimal separator is a point on every machine and
    // "7=0,5" is refused at the comma.
    const auto valueResult = std::from_chars(valueStart, text.data() + text.size(), value);
    if (valueResult.ec != std::errc() || valueResult.ptr != text.data() + text.size())
        return false;
    params.emplace_back(id, value);
    return true;
}

// The longest automation sweep and receiver restart time that the options take.
constexpr int kLongestPeriodMs = 3600000;

// Reads the options of process from argv[first] on and returns false at the first one it does not
// take, which main turns into the usage text. What was stored before that point stays in options,
// so the caller must not use them after false. --param, --set, --automate and --record add up when
// repeated; for the other options with a value the last one given counts.
bool ParseOptions(int argc, char** argv, int first, COfflineOptions& options)
{
    for (int index = first; index < argc; ++index)
    {
        const std::string option = argv[index];
        // Each branch that reads a value tests this first, so argv[++index] stays inside the
        // arguments. An option that lacks its value, such as a closing "--param", matches no
        // branch and ends in the last else as unknown. The increment also steps over the value, so
        // the loop goes on with the next option.
        const bool hasValue = index + 1 < argc;
        if (option == "--in-place")
            options.isInPlace = true;
        else if (option == "--vary")
            options.isVarying = true;
        else if (option == "--reset-defaults")
            options.isResettingDefaults = true;
        else if (option == "--all-buses")
            options.hasAllBuses = true;
        else if (option == "--inactive-output" && hasValue)
        {
            if (!ParseInt(argv[++index], 0, 63, options.inactiveOutput))
                return false;
        }
        else if (option == "--block" && hasValue)
        {
            const std::string value = argv[++index];
            const auto result =
                std::from_chars(value.data(), value.data() + value.size(), options.blockSize);
            if (result.ec != std::errc() || options.blockSize < 1)
                return false;
        }
        else if (option == "--param" && hasValue)
        {
            if (!ParseParam(argv[++index], options.params))
                return false;
        }
        else if (option == "--set" && hasValue)
        {
            // Only the text is split here. The bundle is loaded after the options are parsed, so
            // whether the plug-in has a parameter of that name cannot be known yet.
            const auto assignment = Corvex::VST3Host::SplitAssignment(argv[++index]);
            if (!assignment)
                return false;
            options.namedParams.push_back(*assignment);
        }
        else if (option == "--automate" && hasValue)
            options.automatedParams.emplace_back(argv[++index]);
        else if (option == "--automate-period-ms" && hasValue)
        {
            if (!ParseInt(argv[++index], 1, kLongestPeriodMs, options.automationPeriodMs))
                return false;
        }
        else if (option == "--transport" && hasValue)
        {
            if (!options.transport.SetState(argv[++index]))
                return false;
        }
        else if (option == "--record" && hasValue)
        {
            if (!options.transport.AddTake(argv[++index]))
                return false;
        }
        else if (option == "--save-state" && hasValue)
            options.saveStatePath = argv[++index];
        else if (option == "--load-state" && hasValue)
            options.loadStatePath = argv[++index];
        else
            return false;
    }
    return true;
}
// The longest --tail-ms the demonstration takes, one minute; the shortest is 0.
constexpr int kLongestTailMs = 60000;
// The longest block the demonstration and the editor's playing take.
constexpr int kLongestBlock = 1 << 16;

// The counterpart of ParseOptions for demo, with the same contract: false at the first option that
// is unknown, lacks its value or is out of range, and options then not to be used. --automate is
// the one option that adds up when repeated.
bool ParseDemoOptions(int argc, char** argv, int first, CNetworkDemoOptions& options)
{
    for (int index = first; index < argc; ++index)
    {
        const std::string option = argv[index];
        const bool hasValue = index + 1 < argc;
        if (option == "--unpaced")
            options.isPaced = false;
        else if (option == "--block" && hasValue)
        {
            if (!ParseInt(argv[++index], 1, kLongestBlock, options.blockSize))
                return false;
        }
        else if (option == "--port" && hasValue)
        {
            if (!ParseInt(argv[++index], kLowestPort, kHighestPort, options.firstPort))
                return false;
        }
        else if (option == "--tail-ms" && hasValue)
        {
            if (!ParseInt(argv[++index], 0, kLongestTailMs, options.tailMs))
                return false;
        }
        else if (option == "--automate" && hasValue)
        {
            // INSTANCE:TITLE; the demonstration checks the instance's name.
            const std::string target = argv[++index];
            const size_t colon = target.find(':');
            // Refuses a missing colon, an empty instance (":Gain") and an empty title ("A:"). The
            // split is at the first colon, so a title may hold colons of its own: "A:Gain: Left"
            // gives "A" and "Gain: Left".
            if (colon == std::string::npos || colon == 0 || colon + 1 == target.size())
                return false;
            options.automatedParams.emplace_back(target.substr(0, colon),
                                                 target.substr(colon + 1));
        }
        else if (option == "--automate-period-ms" && hasValue)
        {
            if (!ParseInt(argv[++index], 1, kLongestPeriodMs, options.automationPeriodMs))
                return false;
        }
        else if (option == "--restart-receiver-ms" && hasValue)
        {
            int restartMs = 0;
            if (!ParseInt(argv[++index], 1, kLongestPeriodMs, restartMs))
                return false;
            // Assigned only after the range check, so a bad value leaves the option as it was by
            // default. A time of 0 is refused; a run without a restart is asked for by leaving the
            // option out.
            options.restartReceiverMs = restartMs;
        }
        else if (option == "--stalled-peer")
            options.hasStalledPeer = true;
        else if (option == "--realtime-priority" && hasValue)
        {
            int priority = 0;
            if (!ParseInt(argv[++index], Corvex::VST3Host::kLowestRealTimePriority,
                          Corvex::VST3Host::kHighestRealTimePriority, priority))
                return false;
            options.realTimePriority = priority;
        }
        else
            return false;
    }
    return true;
}
// The most openings of the editor one run takes.
constexpr int kMostEditorCycles = 100000;
// The farthest the host moves or grows its window, in pixels.
constexpr int kFarthestMove = 10000;

// DX,DY or DX,DY,DW,DH.
bool ParseMove(const std::string& text, CEditorOptions& options)
{
    // Starting at zero matters for the short form: "10,-5" fills the first two values only, and
    // the window then grows by 0 in both directions.
    int values[4] = {0, 0, 0, 0};
    int count = 0;
    const char* position = text.data();
    const char* const end = text.data() + text.size();
    // Each round reads one number and steps over the comma after it. For "10,-5" the first round
    // reads 10 and skips the comma, the second reads -5, finds the end and leaves with count 2.
    // from_chars takes a minus sign but neither a plus sign nor leading spaces, so "+10,5" is
    // refused.
    while (count < 4)
    {
        const auto result = std::from_chars(position, end, values[count]);
        if (result.ec != std::errc() || std::abs(values[count]) > kFarthestMove)
            return false;
        ++count;
        position = result.ptr;
        if (position == end || *position != ',')
            break;
        ++position;
    }
    // Text left over means a fifth number or a stray character, as in "1,2,3,4,5" or "1,2x". The
    // count refuses a lone DX and a width without a height: "1,2,3" reaches the end with count 3.
    if (position != end || (count != 2 && count != 4))
        return false;
    // Written only once the whole text has passed. The flag is set even for "0,0", so a move by
    // nothing still needs a time and the host's own window, as any other move does.
    options.isMoved = true;
    options.moveX = values[0];
    options.moveY = values[1];
    options.growWidth = values[2];
    options.growHeight = values[3];
    return true;
}

// Takes the options in two stages. The loop checks each one alone, then the return statement
// checks which go together, so the order on the command line does not matter: --block may stand
// before the --play it depends on.
bool ParseEditorOptions(int argc, char** argv, int first, CEditorOptions& options)
{
    // Remember that the option was given, which the stored value cannot tell: "--block 512" names
    // the default length, yet still needs a file to play.
    bool hasBlock = false;
    bool hasTransport = false;
    for (int index = first; index < argc; ++index)
    {
        const std::string option = argv[index];
        const bool hasValue = index + 1 < argc;
        if (option == "--seconds" && hasValue)
        {
            if (!ParseDouble(argv[++index], 0.0, kLongestSeconds, options.seconds))
                return false;
        }
        else if (option == "--reopen")
            options.reopen = true;
        else if (option == "--cycles" && hasValue)
        {
            if (!ParseInt(argv[++index], 1, kMostEditorCycles, options.cycles))
                return false;
        }
        else if (option == "--closed" && hasValue)
        {
            if (!ParseDouble(argv[++index], 0.0, kLongestSeconds, options.closedSeconds))
                return false;
        }
        else if (option == "--play" && hasValue)
            options.playPath = argv[++index];
        else if (option == "--transport" && hasValue)
        {
            if (!options.transport.SetState(argv[++index]))
                return false;
            hasTransport = true;
        }
        else if (option == "--record" && hasValue)
        {
            if (!options.transport.AddTake(argv[++index]))
                return false;
            hasTransport = true;
        }
        else if (option == "--block" && hasValue)
        {
            if (!ParseInt(argv[++index], 1, kLongestBlock, options.blockSize))
                return false;
            hasBlock = true;
        }
        else if (option == "--param" && hasValue)
        {
            // ParseParam has appended the pair when it returns true, so back() is the value just
            // read, and it is not reached when parsing failed. The range test is written as a
            // negated "inside" because from_chars also reads "nan": both comparisons are false for
            // it, so it is refused, whereas "below 0 or above 1" would let it through.
            if (!ParseParam(argv[++index], options.hostValues) ||
                !(options.hostValues.back().second >= 0.0 &&
                  options.hostValues.back().second <= 1.0))
                return false;
        }
        else if (option == "--embed" && hasValue)
        {
            const std::string value = argv[++index];
            if (value == "tiny")
                options.embedding = Corvex::VST3Host::EEditorEmbedding::Tiny;
            else if (value == "sized")
                options.embedding = Corvex::VST3Host::EEditorEmbedding::Sized;
            else
                return false;
        }
        else if (option == "--move" && hasValue)
        {
            if (!ParseMove(argv[++index], options))
                return false;
        }
        else if (option == "--parent" && hasValue)
        {
            // A window id as X tools print it: decimal or 0x hexadecimal.
            const std::string value = argv[++index];
            // from_chars does not take the 0x prefix itself, so it is recognised here and skipped:
            // "0x1a" is read as "1a" in base 16 and gives 26. A bare "0x" is too short to count as
            // hexadecimal; it is read as decimal, stops at the x and is refused.
            const bool isHex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
            const char* start = value.data() + (isHex ? 2 : 0);
            const auto result =
                std::from_chars(start, value.data() + value.size(), options.parent, isHex ? 16 : 10);
            // Zero is refused because the check at the end of this function reads a parent of 0 as
            // no foreign window given.
            if (result.ec != std::errc() || result.ptr != value.data() + value.size() ||
                options.parent == 0)
                return false;
        }
        else
            return false;
    }
    // Reopening, cycles, setting values and moving the window halfway need a time; a block
    // length and a transport need a file to play; the embedding and the moving are of the
    // host's own window.
    const bool needsTime =
        options.reopen || options.cycles > 0 || !options.hostValues.empty() || options.isMoved;
    const bool needsOwnWindow =
        options.embedding != Corvex::VST3Host::EEditorEmbedding::Direct || options.isMoved;
    const bool reopens = options.reopen || options.cycles > 0;
    // Each line is one rule, and all must hold. "--seconds 0 --param 5=0.5" fails the first, since
    // a run without a length has no halfway point; --reopen with --cycles fails too, as each sets
    // its own number of openings. A closed time of 0 passes without reopening because it asks for
    // nothing. The last line refuses --embed or --move together with --parent.
    return (!needsTime || options.seconds > 0.0) && !(options.reopen && options.cycles > 0) &&
           (options.closedSeconds == 0.0 || reopens) &&
           (!(hasBlock || hasTransport) || !options.playPath.empty()) &&
           !(needsOwnWindow && options.parent != 0);
}

// Reads argv[2] to argv[5] without looking at argc, so the caller must have made sure of exactly
// four arguments after the command, as main does. The port may be any from 1 to 65535, and at most
// 64 connections are kept.
int RunStrangers(char** argv)
{
    int port = 0;
    int count = 0;
    double seconds = 0.0;
    if (!ParseInt(argv[3], 1, 65535, port) || !ParseInt(argv[4], 1, 64, count) ||
        !ParseDouble(argv[5], 0.0, kLongestSeconds, seconds))
        return Usage();
    return Corvex::VST3Host::RunPortStrangers(argv[2], port, count, seconds, std::cout, std::cerr);
}

int RunCompare(int argc, char** argv)
{
    double minSeconds = 1.0;
    std::optional<double> maxRmsError;
    // Tested before the pairs below because it has no value: the program, the command, two files
    // and this flag make five arguments. The exact count also means that --stretches cannot be
    // combined with the other options.
    if (argc == 5 && std::strcmp(argv[4], "--stretches") == 0)
        return Corvex::VST3Host::CheckReceivedStretches(argv[2], argv[3], std::cout, std::cerr);
    // Program, command and two files make four arguments and each option adds two, so a valid
    // count is even. This is what lets the loop read argv[index + 1] without a check of its own.
    if (argc < 4 || argc % 2 != 0)
        return Usage();
    for (int index = 4; index < argc; index += 2)
    {
        const std::string option = argv[index];
        double rmsError = 0.0;
        if (option == "--min-seconds" &&
            ParseDouble(argv[index + 1], 0.0, kLongestSeconds, minSeconds))
            continue;
        // A --min-seconds with a bad value also arrives here, since its test above failed as a
        // whole. Its name is not --max-rms-error, so it ends in the usage text like an unknown
        // option.
        if (option != "--max-rms-error" || !ParseDouble(argv[index + 1], 0.0, 1.0, rmsError))
            return Usage();
        maxRmsError = rmsError;
    }
    // Whether the limit was given chooses the check, not its size: 0 is a valid limit and still
    // selects the comparison by RMS error, which a plain double starting at 0 could not express.
    if (maxRmsError)
        return Corvex::VST3Host::CheckReceivedAudioError(argv[2], argv[3], minSeconds,
                                                         *maxRmsError, std::cout, std::cerr);
    return Corvex::VST3Host::CheckReceivedAudio(argv[2], argv[3], minSeconds, std::cout,
                                                std::cerr);
}
} // namespace

int main(int argc, char** argv)
{
    // The run under the watch gets the arguments as given, --rt-watch among them.
    std::vector<char*> arguments(argv, argv + argc + 1);
    // TakeWatchOption stands first so that it runs in the watched process too, before the commands
    // below count their arguments; IsWatching then keeps that process from starting itself again.
    // The copy above takes argc + 1 entries to include the null pointer that ends argv.
    if (Corvex::VST3Host::TakeWatchOption(argc, argv) && !Corvex::RTWatch::IsWatching())
    {
        Corvex::VST3Host::ExecuteUnderWatch(arguments.data(), std::cerr);
        // Reached only when the call comes back. The run then ends as failed and does not go on
        // without the watch that was asked for.
        return kExitFailure;
    }
    // compare and strangers work without a plug-in, so they are matched before argv[1] is read as
    // a bundle path.
    if (argc >= 2 && std::strcmp(argv[1], "compare") == 0)
        return RunCompare(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "strangers") == 0)
        return RunStrangers(argv);
    if (argc < 3)
        return Usage();
    const std::string command = argv[2];
    COfflineOptions options;
    CNetworkDemoOptions demoOptions;
    // The least counts make sure that the file arguments passed on below exist: argv[3] and
    // argv[4] for process and demo, argv[3] for send and receive. With too few, as in "BUNDLE
    // process IN.wav", the flag stays false and the usage text follows.
    const bool isProcess = command == "process" && argc >= 5;
    const bool isDemo = command == "demo" && argc >= 5;
    CNetworkPeerOptions peerOptions;
    CEditorOptions editorOptions;
    const bool isEditor = command == "editor";
    const bool isSend = command == "send" && argc >= 4;
    const bool isReceive = command == "receive" && argc >= 4;
    // The command matches at most one of these lines, and each && runs a parser only for its own
    // command, so one set of options is filled and the others keep their defaults. The start index
    // skips what comes before the options: 5 after two files, 4 after one, 3 after the command
    // alone. A new command needs a line here and a branch below.
    if (!(command == "info" && argc == 3) && !(isProcess && ParseOptions(argc, argv, 5, options)) &&
        !(isDemo && ParseDemoOptions(argc, argv, 5, demoOptions)) &&
        !((isSend || isReceive) && ParsePeerOptions(argc, argv, 4, isSend, peerOptions)) &&
        !(isEditor && ParseEditorOptions(argc, argv, 3, editorOptions)))
        return Usage();
    // Declared before the peers and outside their blocks, so it is destroyed after them: the
    // module is left only when the objects built on its factory are gone. Moving it into a
    // narrower scope would break that order.
    Corvex::VST3Host::CVST3Bundle bundle;
    std::string error;
    // A true result means that the factory is there, which is why the calls below dereference
    // GetFactory() without a test. On failure the bundle has already undone what it had opened.
    if (!bundle.Load(argv[1], error))
    {
        std::cerr << error << "\n";
        return kExitFailure;
    }
    if (isSend)
    {
        Corvex::VST3Host::CHostedPeer sender(*bundle.GetFactory(), "sender");
        return Corvex::VST3Host::RunNetworkSend(sender, argv[3], peerOptions, std::cout,
                                                std::cerr);
    }
    if (isReceive)
    {
        Corvex::VST3Host::CHostedPeer receiver(*bundle.GetFactory(), "receiver");
        return Corvex::VST3Host::RunNetworkReceive(receiver, argv[3], peerOptions, std::cout,
                                                   std::cerr);
    }
    if (isEditor)
        return Corvex::VST3Host::RunEditor(*bundle.GetFactory(), editorOptions, std::cout,
                                           std::cerr);
    if (isDemo)
        return Corvex::VST3Host::RunNetworkDemo(*bundle.GetFactory(), argv[3], argv[4],
                                                demoOptions, std::cout, std::cerr);
    // The other commands have returned by now and unknown ones were refused above, so what is not
    // process here is info.
    if (!isProcess)
        return Corvex::VST3Host::PrintModuleReport(*bundle.GetFactory(), std::cout)
                   ? 0
                   : kExitFailure;
    return Corvex::VST3Host::RunOffline(*bundle.GetFactory(), argv[3], argv[4], options, std::cerr)
               ? 0
               : kExitFailure;
}
