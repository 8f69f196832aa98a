// The offline run of the host.
#include "tools/vst3-host/OfflineRun.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/HostParameterChanges.h"
#include "tools/vst3-host/NamedParameters.h"
#include "tools/vst3-host/PluginInstance.h"

#include "tools/rt-watch/RTWatch.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;

constexpr int32 kBounceBlockSize = 8192;

bool AddNamedParameters(CPluginInstance& instance, const COfflineOptions& options,
                        CHostParameterChanges& changes, CParameterSweep& sweep,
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
    if (!file.good() && !file.eof())
    {
        errors << "cannot read the state file " << path << "\n";
        return false;
    }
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
    return processor.setupProcessing(setup) == kResultOk && component.setActive(true) == kResultOk &&
           processor.setProcessing(true) == kResultOk;
}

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
    const int32 lengths[] = {maxBlock, maxBlock / 3 + 1, 1, 0, std::max(maxBlock - 1, 1)};
    return lengths[blockIndex % static_cast<int>(std::size(lengths))];
}

class CBlockRunner
{
public:
    CBlockRunner(const CInputFile& input, int32 inputChannels, int32 outputChannels,
                 int32 capacity, bool isInPlace)
        : input(input), inputChannels(inputChannels), outputChannels(outputChannels),
          output(static_cast<size_t>(outputChannels) * input.frameCount, 0.0f)
    {
        const int32 shared = std::max(inputChannels, outputChannels);
        inputBuffers.assign(static_cast<size_t>(isInPlace ? shared : inputChannels),
                            std::vector<float>(static_cast<size_t>(capacity)));
        outputBuffers.assign(isInPlace ? 0 : static_cast<size_t>(outputChannels),
                             std::vector<float>(static_cast<size_t>(capacity)));
        for (auto& channel : inputBuffers)
            inputPointers.push_back(channel.data());
        for (auto& channel : outputBuffers)
            outputPointers.push_back(channel.data());
        if (isInPlace)
            outputPointers = inputPointers;
    }

    // Runs length frames from position; returns the frames consumed.
    uint64_t Run(Vst::IAudioProcessor& processor, uint64_t position, int32 length,
                 Vst::IParameterChanges* changes)
    {
        const auto frames =
            static_cast<int32>(std::min<uint64_t>(static_cast<uint64_t>(length),
                                                  input.frameCount - position));
        for (int32 channel = 0; channel < static_cast<int32>(inputPointers.size()); ++channel)
        {
            for (int32 frame = 0; frame < frames; ++frame)
            {
                const bool hasChannel = channel < inputChannels &&
                                        static_cast<unsigned>(channel) < input.channels;
                inputPointers[static_cast<size_t>(channel)][frame] =
                    hasChannel ? input.frames.get()[(position + frame) * input.channels +
                                                    static_cast<unsigned>(channel)]
                               : 0.0f;
            }
        }
        Vst::AudioBusBuffers inputBus{};
        inputBus.numChannels = inputChannels;
        inputBus.channelBuffers32 = inputPointers.data();
        Vst::AudioBusBuffers outputBus{};
        outputBus.numChannels = outputChannels;
        outputBus.channelBuffers32 = outputPointers.data();
        Vst::ProcessData data{};
        data.processMode = Vst::kOffline;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.inputs = &inputBus;
        data.numOutputs = 1;
        data.outputs = &outputBus;
        data.inputParameterChanges = changes;
        {
            // The process call is the audio thread's work: the real-time watch checks it.
            RTWatch::CWatchedSpan span;
            processor.process(data);
        }
        for (int32 channel = 0; channel < outputChannels; ++channel)
        {
            for (int32 frame = 0; frame < frames; ++frame)
                output[(position + static_cast<uint64_t>(frame)) * outputChannels + channel] =
                    outputPointers[static_cast<size_t>(channel)][frame];
        }
        return static_cast<uint64_t>(frames);
    }

    [[nodiscard]] const std::vector<float>& GetOutput() const { return output; }

private:
    const CInputFile& input;
    int32 inputChannels;
    int32 outputChannels;
    std::vector<float> output;
    std::vector<std::vector<float>> inputBuffers;
    std::vector<std::vector<float>> outputBuffers;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
};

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
    if (!FindEffectClass(factory, classId) || !instance.Create(factory, classId, error))
    {
        errors << (error.empty() ? "the module has no audio effect class" : error) << "\n";
        return false;
    }
    Vst::IComponent& component = *instance.GetComponent();
    Vst::IAudioProcessor& processor = *instance.GetProcessor();
    if (!options.loadStatePath.empty() && !LoadState(component, options.loadStatePath, errors))
        return false;

    // Hosts may ignore the answer: the channels follow the buses the plug-in reports.
    Vst::SpeakerArrangement inputArrangement = ArrangementFor(static_cast<int32>(input.channels));
    Vst::SpeakerArrangement outputArrangement = inputArrangement;
    processor.setBusArrangements(&inputArrangement, 1, &outputArrangement, 1);
    Vst::BusInfo inputBus{};
    Vst::BusInfo outputBus{};
    component.getBusInfo(Vst::kAudio, Vst::kInput, 0, inputBus);
    component.getBusInfo(Vst::kAudio, Vst::kOutput, 0, outputBus);
    component.activateBus(Vst::kAudio, Vst::kInput, 0, true);
    component.activateBus(Vst::kAudio, Vst::kOutput, 0, true);

    const int32 blockSize = std::max(options.blockSize, 1);
    const int32 firstMax = options.isVarying ? std::max(kBounceBlockSize, blockSize) : blockSize;
    CBlockRunner runner(input, inputBus.channelCount, outputBus.channelCount, firstMax,
                        options.isInPlace);
    CHostParameterChanges changes;
    for (const auto& [id, value] : options.params)
        changes.Add(id, 0, value);
    CParameterSweep sweep;
    if (!AddNamedParameters(instance, options, changes, sweep, errors))
        return false;

    uint64_t position = 0;
    const uint64_t half = options.isVarying ? input.frameCount / 2 : input.frameCount;
    int32 maxBlock = firstMax;
    if (!Start(component, processor, maxBlock, input.sampleRate))
    {
        errors << "the plug-in refuses the set-up\n";
        return false;
    }
    for (int block = 0; position < input.frameCount; ++block)
    {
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
        const int32 length = NextBlockLength(options, maxBlock, block);
        Vst::IParameterChanges* blockChanges = sweep.GetBlockChanges(
            changes, block == 0, static_cast<int64>(position), input.sampleRate);
        position += runner.Run(processor, position, length, blockChanges);
    }
    Stop(component, processor);
    if (!options.saveStatePath.empty() && !SaveState(component, options.saveStatePath, errors))
        return false;
    return WriteOutputFile(outputPath, runner.GetOutput(), outputBus.channelCount, input.sampleRate,
                       errors);
}

} // namespace Corvex::VST3Host
