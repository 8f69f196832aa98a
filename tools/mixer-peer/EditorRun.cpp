// A route's end run through the editor: the blocks' thread and the GUI thread side by side.
#include "tools/mixer-peer/EditorRun.h"

#include "Platform/Headless/Desktop.h"
#include "tools/mixer-peer/EditorPeer.h"
#include "tools/mixer-peer/LineOutput.h"
#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/PeerRun.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iomanip>
#include <thread>

namespace Corvex::MixerPeer
{
namespace
{
// How often the GUI thread serves the desktop: often enough that a click or a key reaches the
// editor, and the timers that refresh it run, within a few milliseconds of their time.
constexpr auto kGuiPeriod = std::chrono::milliseconds(5);
// How often the shown values are read for the status lines: the editor's own refresh period.
constexpr int64_t kShownRefreshMs = 50;

// The script's steps as the GUI thread works through them.
class CScriptRunner
{
public:
    explicit CScriptRunner(const std::vector<CUIStep>& given) : steps(OrderUISteps(given)) {}

    // Runs the steps whose time has come by seconds into the run.
    void RunDue(CEditorPeer& peer, double seconds, std::ostream& out)
    {
        for (; next < steps.size() && steps[next].seconds && *steps[next].seconds <= seconds;
             ++next)
            isEveryStepDone = peer.RunStep(steps[next], seconds, out) && isEveryStepDone;
    }

    // After the last block: the steps at the end run; a timed step the run ended before fails.
    void RunAtEnd(CEditorPeer& peer, double seconds, std::ostream& out)
    {
        for (; next < steps.size(); ++next)
        {
            if (!steps[next].seconds)
            {
                isEveryStepDone = peer.RunStep(steps[next], seconds, out) && isEveryStepDone;
                continue;
            }
            out << std::fixed << std::setprecision(1) << "ui " << seconds << " s: the step at "
                << *steps[next].seconds << " s is not run: the run has ended\n";
            isEveryStepDone = false;
        }
    }

    [[nodiscard]] bool IsEveryStepDone() const { return isEveryStepDone; }

private:
    const std::vector<CUIStep> steps;
    size_t next = 0;
    bool isEveryStepDone = true;
};

// The GUI thread's part while runBlocks runs the blocks on a thread of its own: the desktop's
// clock follows real time from the start, and the queue and the script are served every GUI
// period until the blocks end; then the steps at the end run. runBlocks prints to the stream it
// is given and answers the blocks' exit status.
int RunBesideBlocks(CEditorPeer& peer, const CEditorRunOptions& options, CLineSink& output,
                    std::ostream& errors, const std::function<int(std::ostream&)>& runBlocks)
{
    CLineStream out(output);
    CScriptRunner script(options.steps);
    std::atomic<bool> isDone{false};
    int blocksStatus = 1;
    peer.RefreshShown();
    const auto start = std::chrono::steady_clock::now();
    std::thread blocks(
        [&]
        {
            CLineStream blocksOut(output);
            blocksStatus = runBlocks(blocksOut);
            isDone.store(true);
        });
    int64_t clockMs = 0;
    int64_t nextRefreshMs = kShownRefreshMs;
    double seconds = 0.0;
    while (!isDone.load())
    {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto nowMs = static_cast<int64_t>(seconds * 1000.0);
        Platform::Headless::AdvanceClock(nowMs - clockMs);
        clockMs = nowMs;
        ServeDesktop();
        script.RunDue(peer, seconds, out);
        if (nowMs >= nextRefreshMs)
        {
            peer.RefreshShown();
            nextRefreshMs = nowMs + kShownRefreshMs;
        }
        std::this_thread::sleep_for(kGuiPeriod);
    }
    blocks.join();
    ServeDesktop();
    script.RunAtEnd(peer, seconds, out);
    if (!script.IsEveryStepDone())
    {
        errors << "a step of the script could not be done (its line above says why)\n";
        return 1;
    }
    return blocksStatus;
}
} // namespace

bool ParseEditorRunOptions(int argc, char** argv, int first, CEditorRunOptions& options)
{
    for (int index = first; index < argc; ++index)
    {
        const std::string option = argv[index];
        const bool hasValue = index + 1 < argc;
        bool isValid = true;
        if (VST3Host::ParseRunOption(option, argc, argv, index, options.run, isValid))
        {
            if (!isValid)
                return false;
        }
        else if (option == "--ui" && hasValue)
        {
            const std::optional<CUIStep> step = ParseUIStep(argv[++index]);
            if (!step)
                return false;
            options.steps.push_back(*step);
        }
        else if (option == "--show" && hasValue)
            options.shownIds.emplace_back(argv[++index]);
        else
            return false;
    }
    return true;
}

int RunEditorSend(const std::string& inputPath, const CEditorRunOptions& options, CLineSink& output,
                  std::ostream& errors)
{
    VST3Host::CInputFile input;
    if (!VST3Host::ReadSendFile(inputPath, input, errors))
        return 1;
    Platform::Headless::Reset();
    CEditorPeer peer(options.shownIds);
    if (!peer.Open(options.run.blockSize, input.sampleRate, errors))
        return 1;
    CLineStream(output) << "sender through the editor: " << inputPath << ", its channels into"
                        << " input 1\n";
    return RunBesideBlocks(peer, options, output, errors,
                           [&](std::ostream& out)
                           { return VST3Host::PlayInput(peer, input, options.run, out, errors); });
}

int RunEditorReceive(const std::string& outputPath, const CEditorRunOptions& options,
                     CLineSink& output, std::ostream& errors)
{
    Platform::Headless::Reset();
    CEditorPeer peer(options.shownIds);
    if (!peer.Open(options.run.blockSize, options.run.sampleRate, errors))
        return 1;
    CLineStream(output) << "receiver through the editor: writing the master to " << outputPath
                        << "\n";
    return RunBesideBlocks(
        peer, options, output, errors,
        [&](std::ostream& out)
        { return VST3Host::RecordMaster(peer, outputPath, options.run, out, errors); });
}

} // namespace Corvex::MixerPeer
