// Either end of a route run through the product's editor: the blocks on a thread of their own,
// paced in real time, while the main thread, the headless desktop's GUI thread, pumps the
// desktop on a clock that follows real time and runs the user's script in the editor.
#pragma once

#include "tools/mixer-peer/UIScript.h"
#include "tools/vst3-host/PeerOptions.h"

#include <ostream>
#include <string>
#include <vector>

namespace Corvex::MixerPeer
{

class CLineSink;

struct CEditorRunOptions
{
    // The run's length, block, status period and the blocks' real-time priority; the rest of
    // the set-up is the script's.
    VST3Host::CNetworkPeerOptions run;
    // The script, in the order given.
    std::vector<CUIStep> steps;
    // The skin model's ids that the status lines show.
    std::vector<std::string> shownIds;
};

// The options after the command and its file, from argv[first] on: --seconds S, --block N,
// --clock-skew PPM, --status-every S, --realtime-priority P, and any number of --ui STEP
// (ParseUIStep) and --show ID. False at an option that is unknown, lacks its value or is out of
// range.
[[nodiscard]] bool ParseEditorRunOptions(int argc, char** argv, int first,
                                         CEditorRunOptions& options);

inline constexpr const char* kEditorRunUsage =
    "[--seconds S] [--block N] [--clock-skew PPM] [--status-every S] [--realtime-priority P]"
    " [--ui TIME:ACTION:ARG]... [--show ID]...";

// Plays inputPath's audio (looped for a longer run) into the product with its editor open, or
// records the product's master to outputPath, for the options' seconds (a sender: the file's
// length without them; a receiver: until SIGINT or SIGTERM), while the script runs in the
// editor. Prints to output in whole lines what the peer runs print, each status line with the
// shown ids' values, and a line for each step of the script. Returns 0; 1 with a message in
// errors when the editor could not be opened or a step could not be done (the run still goes to
// its end). Main thread: it becomes the headless desktop's GUI thread.
int RunEditorSend(const std::string& inputPath, const CEditorRunOptions& options, CLineSink& output,
                  std::ostream& errors);
int RunEditorReceive(const std::string& outputPath, const CEditorRunOptions& options,
                     CLineSink& output, std::ostream& errors);

} // namespace Corvex::MixerPeer
