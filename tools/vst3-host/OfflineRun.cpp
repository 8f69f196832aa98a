// The offline run of the host.
#include "tools/vst3-host/OfflineRun.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/HostBuses.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "tools/vst3-host/NamedParameters.h"
#include "tools/vst3-host/PluginInstance.h"

#include "tools/rt-watch/RTWatch.h"

#include "Mirren/System/UTF8.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;
using Mirren::Audio::VST3Boundary::CParameterChanges;

// Renders an input file through one plug-in instance as fast as it will go and writes the main
// output to another file. RunOffline fixes the order: load the state, arrange the buses, queue the
// parameters, start, process, stop, save the state, report and write. The buses are settled before
// CHostBuses is built, because its buffers follow what the plug-in reports by then. One
// CParameterChanges gathers the values for the first block, and the frame position that RunBlock
// advances ties input, output and transport together.
constexpr int32 kBounceBlockSize = 8192;

// Resolves the parameters given by name: fixed values go into changes, automated ones into sweep.
// A plug-in without an edit controller is refused only when a name was actually given.
bool AddNamedParameters(CPluginInstance& instance, const COfflineOptions& options,
                        CParameterChanges& changes, CParameterSweep& sweep,
                        std::ostream& errors)
{
    if (options.namedParams.empty() && options.automatedParams.empty())
        return true;
    Vst::IEditController* controller = instance.GetController();
    if (controller == nullptr)
    {
        errors << "the plug-in has no edit controller: parameters cannot be set by name\n";
        return false;
    }
    for (const auto& [name, text] : options.namedParams)
    {
        if (!SetNamedParameter(*controller, name, text, changes, errors))
            return false;
    }
    for (const std::string& name : options.automatedParams)
    {
        if (!sweep.Add(*controller, name, errors))
            return false;
    }
    sweep.SetPeriodMs(options.automationPeriodMs);
    return true;
}

bool LoadState(Vst::IComponent& component, const std::string& path, std::ostream& errors)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // The iterators read the file's buffer directly, so this mainly catches a file that could not
    // be opened. An empty file passes, and the plug-in decides whether it accepts an empty state.
    if (!file.good() && !file.eof())
    {
        errors << "cannot read the state file " << path << "\n";
        return false;
    }
    // The stream works on the memory of bytes without copying it, so bytes must live until
    // setState has returned.
    MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
    if (component.setState(&stream) != kResultOk)
    {
        errors << "the plug-in refuses the state in " << path << "\n";
        return false;
    }
    return true;
}

bool SaveState(Vst::IComponent& component, const std::string& path, std::ostream& errors)
{
    MemoryStream stream;
    // The state is fetched before the file is opened: when the plug-in gives none, an existing
    // file at path is not truncated.
    if (component.getState(&stream) != kResultOk)
    {
        errors << "the plug-in gives no state\n";
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(stream.getData(), static_cast<std::streamsize>(stream.getSize()));
    if (!file.good())
    {
        errors << "cannot write the state file " << path << "\n";
        return false;
    }
    return true;
}

// Starts processing with blocks of at most maxBlock samples.
bool Start(Vst::IComponent& component, Vst::IAudioProcessor& processor, int32 maxBlock,
           double sampleRate)
{
    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, maxBlock, sampleRate};
    // VST3 wants this order: the set-up while the component is inactive, then activation, then
    // processing. The first refusal ends the chain.
    return processor.setupProcessing(setup) == kResultOk && component.setActive(true) == kResultOk &&
           processor.setProcessing(true) == kResultOk;
}

// Undoes Start in reverse order. RunOffline also needs it between two set-ups, because
// setupProcessing may only be called on an inactive component.
void Stop(Vst::IComponent& component, Vst::IAudioProcessor& processor)
{
    processor.setProcessing(false);
    component.setActive(false);
}

// The lengths of the blocks within one set-up.
int32 NextBlockLength(const COfflineOptions& options, int32 maxBlock, int blockIndex)
{
    if (!options.isVarying)
        return maxBlock;
    // With maxBlock 512 the lengths are 512, 171, 1, 0 and 511, then again from the start. None
    // exceeds maxBlock, not even at 1, where they are 1, 1, 1, 0 and 1. The empty block leaves the
    // position where it is, and the others move it on.
    const int32 lengths[] = {maxBlock, maxBlock / 3 + 1, 1, 0, std::max(maxBlock - 1, 1)};
    return lengths[blockIndex % static_cast<int>(std::size(lengths))];
}

// Runs length frames from position through every bus; returns the frames consumed.
uint64_t RunBlock(Vst::IAudioProcessor& processor, const CInputFile& input, CHostBuses& buses,
                  uint64_t position, int32 length, Vst::IParameterChanges* changes,
                  const CHostTransport& transport, std::vector<float>& output)
{
    // The last block is cut to what is left: length 512 with 100 frames remaining gives 100. The
    // position must not lie beyond frameCount, or the unsigned difference would wrap.
    const auto frames = static_cast<int32>(
        std::min<uint64_t>(static_cast<uint64_t>(length), input.frameCount - position));
    buses.Fill(input, position, frames);
    Vst::ProcessData data{};
    data.processMode = Vst::kOffline;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    buses.SetBuses(data);
    data.inputParameterChanges = changes;
    // The process data may point to this context, so it has to stay in scope until process has
    // returned.
    Vst::ProcessContext context{};
    data.processContext =
        transport.Fill(context, static_cast<int64>(position), input.sampleRate);
    {
        // The process call is the audio thread's work: the real-time watch checks it.
        RTWatch::CWatchedSpan span;
        processor.process(data);
    }
    buses.Check(data);
    const int32 channels = buses.GetMainOutputChannels();
    for (int32 channel = 0; channel < channels; ++channel)
    {
        // The output is interleaved and already has its full size: with two channels, frame 10 of
        // channel 1 goes to index 21.
        for (int32 frame = 0; frame < frames; ++frame)
            output[(position + static_cast<uint64_t>(frame)) * channels + channel] =
                buses.GetMainOutput(channel, frame);
    }
    return static_cast<uint64_t>(frames);
}

// The buses of one side as the plug-in reports them after the host's choices.
CBusSide ReadSide(Vst::IComponent& component, Vst::BusDirection direction,
                  const std::vector<bool>& isActive)
{
    CBusSide side;
    for (size_t index = 0; index < isActive.size(); ++index)
    {
        // Cleared for each bus, so that a query the plug-in leaves unanswered yields an empty name
        // and no channels instead of the previous bus's.
        Vst::BusInfo info{};
        component.getBusInfo(Vst::kAudio, direction, static_cast<int32>(index), info);
        side.names.push_back(
            Mirren::System::UTF16ToUTF8(reinterpret_cast<const char16_t*>(info.name)));
        side.channels.push_back(info.channelCount);
        side.isActive.push_back(isActive[index]);
    }
    return side;
}

// The main buses only, stereo or as the file has channels.
void UseMainBuses(Vst::IComponent& component, Vst::IAudioProcessor& processor, int32 channels,
                  CBusSide& inputs, CBusSide& outputs)
{
    // Hosts may ignore the answer: the channels follow the buses the plug-in reports.
    Vst::SpeakerArrangement inputArrangement = ArrangementFor(channels);
    Vst::SpeakerArrangement outputArrangement = inputArrangement;
    processor.setBusArrangements(&inputArrangement, 1, &outputArrangement, 1);
    component.activateBus(Vst::kAudio, Vst::kInput, 0, true);
    component.activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    // A list of one entry makes ReadSide stop after bus 0, so further buses the plug-in declares
    // appear on neither side.
    inputs = ReadSide(component, Vst::kInput, {true});
    outputs = ReadSide(component, Vst::kOutput, {true});
}

// Every bus the plug-in declares, as it arranges them, active but for inactiveOutput (-1 for
// none). False with a message when there is no such output bus.
bool UseAllBuses(Vst::IComponent& component, Vst::IAudioProcessor& processor,
                 int32 inactiveOutput, CBusSide& inputs, CBusSide& outputs, std::ostream& errors)
{
    std::vector<Vst::SpeakerArrangement> arrangements[2];
    const Vst::BusDirection directions[2] = {Vst::kInput, Vst::kOutput};
    for (int side = 0; side < 2; ++side)
    {
        // A negative count is taken as no buses, since it would become a huge size in the cast
        // below.
        const int32 count = std::max(component.getBusCount(Vst::kAudio, directions[side]), 0);
        arrangements[side].assign(static_cast<size_t>(count), 0);
        for (int32 index = 0; index < count; ++index)
            processor.getBusArrangement(directions[side], index,
                                        arrangements[side][static_cast<size_t>(index)]);
    }
    // The plug-in is offered its own arrangements back, so this asks for no change of channels.
    // Index 0 holds the inputs and index 1 the outputs, as in directions.
    processor.setBusArrangements(arrangements[0].data(),
                                 static_cast<int32>(arrangements[0].size()),
                                 arrangements[1].data(),
                                 static_cast<int32>(arrangements[1].size()));
    std::vector<bool> isActive[2];
    for (int side = 0; side < 2; ++side)
    {
        for (size_t index = 0; index < arrangements[side].size(); ++index)
        {
            // Inputs are always on. With inactiveOutput 2, only output 2 is switched off; with -1
            // no index matches and all outputs stay on.
            const bool isOn = side == 0 || static_cast<int32>(index) != inactiveOutput;
            component.activateBus(Vst::kAudio, directions[side], static_cast<int32>(index), isOn);
            isActive[side].push_back(isOn);
        }
    }
    // With three outputs, 0 to 2 are valid and 3 is refused; -1 passes.
    if (inactiveOutput >= static_cast<int32>(arrangements[1].size()))
    {
        errors << "the plug-in has no output bus " << inactiveOutput << "\n";
        return false;
    }
    inputs = ReadSide(component, Vst::kInput, isActive[0]);
    outputs = ReadSide(component, Vst::kOutput, isActive[1]);
    return true;
}

// "Reset to default" of every parameter a host shows, as hosts do it: each first moved away
// through the controller, then set to its declared default there and in the first block.
bool ResetToDefaults(CPluginInstance& instance, CParameterChanges& changes,
                     std::ostream& errors)
{
    Vst::IEditController* controller = instance.GetController();
    if (controller == nullptr)
    {
        errors << "the plug-in has no edit controller: nothing to reset\n";
        return false;
    }
    const int32 count = controller->getParameterCount();
    for (int32 index = 0; index < count; ++index)
    {
        Vst::ParameterInfo info{};
        // Skips what a host does not let a user reset: parameters that cannot be automated,
        // program changes and read-only values.
        if (controller->getParameterInfo(index, info) != kResultOk ||
            (info.flags & Vst::ParameterInfo::kCanAutomate) == 0 ||
            (info.flags & (Vst::ParameterInfo::kIsProgramChange |
                           Vst::ParameterInfo::kIsReadOnly)) != 0)
            continue;
        // The far end of the range lies at least 0.5 from the default, so the parameter really
        // moves: a default of 0.25 goes to 1.0, one of 0.5 or 0.8 to 0.0.
        const double away = info.defaultNormalizedValue < 0.5 ? 1.0 : 0.0;
        controller->setParamNormalized(info.id, away);
        controller->setParamNormalized(info.id, info.defaultNormalizedValue);
        // The controller's value alone does not reach the processor; the queued change carries the
        // default into the process call.
        changes.Add(info.id, 0, info.defaultNormalizedValue);
    }
    return true;
}

} // namespace

bool RunOffline(IPluginFactory& factory, const std::string& inputPath,
                const std::string& outputPath, const COfflineOptions& options,
                std::ostream& errors)
{
    CInputFile input;
    if (!ReadInputFile(inputPath, input, errors))
        return false;
    TUID classId = {};
    CPluginInstance instance;
    std::string error;
    // When no class is found, Create is not called and error stays empty, which is how the message
    // below tells the two cases apart.
    if (!FindEffectClass(factory, classId) || !instance.Create(factory, classId, error))
    {
        errors << (error.empty() ? "the module has no audio effect class" : error) << "\n";
        return false;
    }
    Vst::IComponent& component = *instance.GetComponent();
    Vst::IAudioProcessor& processor = *instance.GetProcessor();
    // Loaded before the buses are arranged and processing starts, so both steps meet the plug-in
    // with its restored state.
    if (!options.loadStatePath.empty() && !LoadState(component, options.loadStatePath, errors))
        return false;

    CBusSide inputs;
    CBusSide outputs;
    if (!options.hasAllBuses)
        UseMainBuses(component, processor, static_cast<int32>(input.channels), inputs, outputs);
    else if (!UseAllBuses(component, processor, options.inactiveOutput, inputs, outputs, errors))
        return false;
    // At least one frame, so that a block size of zero or less cannot keep the loop below from
    // advancing.
    const int32 blockSize = std::max(options.blockSize, 1);
    // A varying run begins with large blocks: blockSize 512 starts at 8192, while 10000 stays
    // 10000. The host buffers are sized for this maximum and so also hold the smaller blocks of
    // the second set-up.
    const int32 firstMax = options.isVarying ? std::max(kBounceBlockSize, blockSize) : blockSize;
    CHostBuses buses(inputs, outputs, firstMax, options.isInPlace, options.hasAllBuses);
    std::vector<float> output(
        static_cast<size_t>(buses.GetMainOutputChannels()) * input.frameCount, 0.0f);
    CParameterChanges changes;
    for (const auto& [id, value] : options.params)
        changes.Add(id, 0, value);
    CParameterSweep sweep;
    if (!AddNamedParameters(instance, options, changes, sweep, errors))
        return false;

    uint64_t position = 0;
    // Without varying, half is the whole file and the second set-up is never due.
    const uint64_t half = options.isVarying ? input.frameCount / 2 : input.frameCount;
    int32 maxBlock = firstMax;
    if (!Start(component, processor, maxBlock, input.sampleRate))
    {
        errors << "the plug-in refuses the set-up\n";
        return false;
    }
    // After the first set-up, which puts the plug-in's initial values in place.
    if (options.isResettingDefaults && !ResetToDefaults(instance, changes, errors))
        return false;
    for (int block = 0; position < input.frameCount; ++block)
    {
        // The switch comes at the first block boundary at or past the middle. Comparing maxBlock
        // lets it happen once, and not at all when blockSize is already the first maximum.
        if (options.isVarying && position >= half && maxBlock != blockSize)
        {
            Stop(component, processor);
            maxBlock = blockSize;
            if (!Start(component, processor, maxBlock, input.sampleRate))
            {
                errors << "the plug-in refuses the second set-up\n";
                return false;
            }
        }
        // The block index runs on across the second set-up, so the pattern of lengths continues
        // instead of starting over.
        const int32 length = NextBlockLength(options, maxBlock, block);
        // The queued values belong to block 0 alone, hence the flag; the sweep gets the position
        // to work out its values for this block.
        Vst::IParameterChanges* blockChanges = sweep.GetBlockChanges(
            changes, block == 0, static_cast<int64>(position), input.sampleRate);
        position += RunBlock(processor, input, buses, position, length, blockChanges,
                             options.transport, output);
    }
    Stop(component, processor);
    // Saved after processing has stopped, so the state includes what the run itself changed.
    if (!options.saveStatePath.empty() && !SaveState(component, options.saveStatePath, errors))
        return false;
    // A failed bus report ends the run before the audio is written, but a requested state file has
    // been saved by then.
    if (!buses.Report(std::cout, errors))
        return false;
    return WriteOutputFile(outputPath, output, buses.GetMainOutputChannels(), input.sampleRate,
                           errors);
}

} // namespace Corvex::VST3Host
