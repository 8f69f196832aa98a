// The instance's audio buses as JUCE lays them out, their enabling, and blocks handed to the
// plug-in's processor with output buffers apart from the input ones.
#include "tools/juce-host-check/HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace Corvex::JuceHostCheck
{
namespace
{
namespace Vst = Steinberg::Vst;

// The channel pointers of one side's buses: an enabled bus points into audio from its first
// channel on, a disabled one gets its last layout's count of null channels, as JUCE hands them.
struct CSideBuffers
{
    // Owns the arrays that channelBuffers32 in buses points to, so both must live together. Moving
    // the struct keeps those addresses; a copy's buses would still point into the original.
    std::vector<std::vector<float*>> pointers;
    std::vector<Vst::AudioBusBuffers> buses;
};

// The VST3 component under a JUCE instance, through the extensions JUCE offers hosts for it.
struct CComponentFinder : public juce::ExtensionsVisitor
{
    void visitVST3Client(const juce::ExtensionsVisitor::VST3Client& client) override
    {
        // Called only for a VST3 instance, so component stays null for other formats. The pointer
        // is borrowed from the instance and must not be released.
        component = client.getIComponentPtr();
    }

    Vst::IComponent* component = nullptr;
};

// Enabled buses use up audio's channels in order: with a stereo bus, a disabled stereo bus and a
// mono bus, the first gets channels 0 and 1, the second two nulls, the third channel 2. So audio
// needs a channel for each enabled one and must outlive the result.
CSideBuffers MakeSideBuffers(juce::AudioPluginInstance& instance, bool isInput, CAudio& audio)
{
    CSideBuffers side;
    const int busesCount = instance.getBusCount(isInput);
    side.pointers.resize(static_cast<size_t>(busesCount));
    side.buses.resize(static_cast<size_t>(busesCount));
    int nextChannel = 0;
    for (int index = 0; index < busesCount; ++index)
    {
        const auto* bus = instance.getBus(isInput, index);
        auto& pointers = side.pointers[static_cast<size_t>(index)];
        if (bus->isEnabled())
        {
            for (int channel = 0; channel < bus->getNumberOfChannels(); ++channel)
                pointers.push_back(audio[static_cast<size_t>(nextChannel++)].data());
        }
        else
        {
            pointers.assign(static_cast<size_t>(bus->getLastEnabledLayout().size()), nullptr);
        }
        auto& buffers = side.buses[static_cast<size_t>(index)];
        buffers.numChannels = static_cast<Steinberg::int32>(pointers.size());
        // Taken only once pointers is complete, since a later push_back could move its storage.
        buffers.channelBuffers32 = pointers.data();
        // Claims no silence for inputs; on outputs the processor sets the bits, and zero remains
        // if it does not.
        buffers.silenceFlags = 0;
    }
    return side;
}
} // namespace

std::vector<CHostedBus> CHostedPlugin::GetBuses() const
{
    std::vector<CHostedBus> result;
    for (const bool isInput : {true, false})
    {
        for (int index = 0; index < instance->getBusCount(isInput); ++index)
        {
            const auto* bus = instance->getBus(isInput, index);
            CHostedBus hosted;
            hosted.name = bus->getName().toStdString();
            hosted.isInput = isInput;
            hosted.index = index;
            hosted.channelsCount = bus->getNumberOfChannels();
            hosted.isEnabled = bus->isEnabled();
            // Inputs and outputs each count from 0 in the shared buffer: two enabled stereo
            // outputs start at 0 and 2, whatever the inputs take up.
            hosted.firstChannel =
                hosted.isEnabled ? instance->getChannelIndexInProcessBlockBuffer(isInput, index, 0)
                                 : 0;
            result.push_back(hosted);
        }
    }
    return result;
}

bool CHostedPlugin::EnableBus(bool isInput, int index)
{
    auto* bus = instance->getBus(isInput, index);
    // JUCE returns null for an index past the last bus.
    if (bus == nullptr)
        return false;
    const bool isAccepted = bus->enable(true);
    // The bus is read again after the call, because an accepted request alone does not show that
    // it ended up with channels.
    return isAccepted && bus->isEnabled() && bus->getNumberOfChannels() > 0;
}

bool CHostedPlugin::ProcessOutOfPlace(const CAudio& input, COutOfPlaceBlock& block)
{
    CComponentFinder finder;
    instance->getExtensions(finder);
    Vst::IComponent* component = finder.component;
    if (component == nullptr)
        return false;
    Vst::IAudioProcessor* processor = nullptr;
    // A successful query adds a reference, which the release after the block gives back.
    if (component->queryInterface(Vst::IAudioProcessor::iid,
                                  reinterpret_cast<void**>(&processor)) != Steinberg::kResultOk ||
        processor == nullptr)
        return false;
    const int samplesCount = input.empty() ? 0 : static_cast<int>(input[0].size());
    // A copy sized to the instance's inputs: the processor takes non-const pointers, extra input
    // channels are dropped and missing ones stay silent.
    CAudio inputs(static_cast<size_t>(GetInputChannelsCount()),
                  std::vector<float>(static_cast<size_t>(samplesCount)));
    for (size_t channel = 0; channel < inputs.size() && channel < input.size(); ++channel)
        inputs[channel] = input[channel];
    block.outputs.assign(static_cast<size_t>(GetOutputChannelsCount()), {});
    for (size_t channel = 0; channel < block.outputs.size(); ++channel)
        block.outputs[channel].assign(static_cast<size_t>(samplesCount),
                                      GetFillPattern(static_cast<int>(channel)));
    // Both sides point into inputs and block.outputs, which must not be resized until the block
    // has run.
    CSideBuffers inputSide = MakeSideBuffers(*instance, true, inputs);
    CSideBuffers outputSide = MakeSideBuffers(*instance, false, block.outputs);

    // Events, parameter changes and context stay null, so this block carries audio only. The
    // 32-bit sample size must match the channelBuffers32 set above.
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = samplesCount;
    data.numInputs = static_cast<Steinberg::int32>(inputSide.buses.size());
    data.numOutputs = static_cast<Steinberg::int32>(outputSide.buses.size());
    data.inputs = inputSide.buses.empty() ? nullptr : inputSide.buses.data();
    data.outputs = outputSide.buses.empty() ? nullptr : outputSide.buses.data();
    // Kept in a variable so that the processor is released and the flags are collected even when
    // the block is refused.
    const bool isProcessed = processor->process(data) == Steinberg::kResultOk;
    processor->release();
    block.silenceFlags.clear();
    // One entry per output bus in bus order, disabled ones included, so a bus's index finds its
    // flags.
    for (const auto& buses : outputSide.buses)
        block.silenceFlags.push_back(buses.silenceFlags);
    return isProcessed;
}

} // namespace Corvex::JuceHostCheck
