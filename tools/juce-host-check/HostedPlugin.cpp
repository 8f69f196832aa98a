// An instance through JUCE's AudioPluginInstance: set-up, blocks, parameters and state.
#include "tools/juce-host-check/HostedPlugin.h"

#include "tools/juce-host-check/JuceHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstring>

namespace Corvex::JuceHostCheck
{
namespace
{
// Goes through CharPointer_UTF8 because juce::String's plain char constructor is meant for ASCII;
// a name or text with other characters would not match what the plug-in expects.
juce::String ToJuce(const std::string& text)
{
    return juce::String(juce::CharPointer_UTF8(text.c_str()));
}
} // namespace

// instanceIn must not be null: no method checks it, and the destructor calls through it.
// CJuceHost::CreateInstance reports a null as an error before it gets here.
CHostedPlugin::CHostedPlugin(std::unique_ptr<juce::AudioPluginInstance> instanceIn)
    : instance(std::move(instanceIn))
{
}

CHostedPlugin::~CHostedPlugin()
{
    instance->releaseResources();
    instance.reset();
    // Runs what the teardown queued, so that nothing of this instance waits in the queue when the
    // next one is made.
    DispatchPendingMessages();
}

void CHostedPlugin::Prepare(int maxBlockSamples)
{
    instance->releaseResources();
    instance->setRateAndBufferSizeDetails(kSampleRate, maxBlockSamples);
    instance->prepareToPlay(kSampleRate, maxBlockSamples);
    DispatchPendingMessages();
}

void CHostedPlugin::Release()
{
    instance->releaseResources();
    DispatchPendingMessages();
}

int CHostedPlugin::GetInputChannelsCount() const
{
    return instance->getTotalNumInputChannels();
}

int CHostedPlugin::GetOutputChannelsCount() const
{
    return instance->getTotalNumOutputChannels();
}

// Each block takes the next length, cut to what is left: 1,200 samples with lengths 512 and 100
// run as 512, 100, 512 and 76. Lengths must be above zero, since position advances by them, and no
// longer than the prepared maximum. Every input channel must be as long as the first.
CAudio CHostedPlugin::Render(const CAudio& input, std::span<const int> blockLengths)
{
    const int inputsCount = GetInputChannelsCount();
    const int outputsCount = GetOutputChannelsCount();
    const int samplesCount = input.empty() ? 0 : static_cast<int>(input[0].size());
    CAudio output(static_cast<size_t>(outputsCount),
                  std::vector<float>(static_cast<size_t>(samplesCount)));
    // Also keeps the modulo and max_element below from an empty list; the caller gets silence of
    // the input's length.
    if (blockLengths.empty())
        return output;
    // Inputs and outputs share the channels, so four inputs and two outputs need four.
    const int bufferChannels = std::max(inputsCount, outputsCount);
    const int longest = *std::max_element(blockLengths.begin(), blockLengths.end());
    juce::AudioBuffer<float> buffer(bufferChannels, std::max(longest, 1));
    juce::MidiBuffer midi;
    size_t nextLength = 0;
    for (int position = 0; position < samplesCount;)
    {
        const int length =
            std::min(blockLengths[nextLength++ % blockLengths.size()], samplesCount - position);
        // JUCE takes the block's length from the buffer. The last argument keeps the memory
        // allocated for the longest block, so no block reallocates.
        buffer.setSize(bufferChannels, length, false, false, true);
        for (int channel = 0; channel < bufferChannels; ++channel)
        {
            // Channels without input are cleared, as they still hold the previous block's output.
            if (channel < inputsCount && channel < static_cast<int>(input.size()))
                buffer.copyFrom(channel, 0, input[static_cast<size_t>(channel)].data() + position,
                                length);
            else
                buffer.clear(channel, 0, length);
        }
        midi.clear();
        instance->processBlock(buffer, midi);
        for (int channel = 0; channel < outputsCount; ++channel)
            std::memcpy(output[static_cast<size_t>(channel)].data() + position,
                        buffer.getReadPointer(channel), sizeof(float) * static_cast<size_t>(length));
        position += length;
        DispatchPendingMessages();
    }
    return output;
}

int CHostedPlugin::GetParametersCount() const
{
    return instance->getParameters().size();
}

// The index must be in range: JUCE's array gives null outside it, so FindParameter's -1 has to be
// caught before this or the calls below.
std::string CHostedPlugin::GetParameterName(int index) const
{
    return instance->getParameters()[index]->getName(1024).toStdString();
}

int CHostedPlugin::FindParameter(const std::string& name) const
{
    const auto& parameters = instance->getParameters();
    for (int index = 0; index < parameters.size(); ++index)
    {
        if (parameters[index]->getName(1024).toStdString() == name)
            return index;
    }
    return -1;
}

float CHostedPlugin::GetValue(int index) const
{
    return instance->getParameters()[index]->getValue();
}

float CHostedPlugin::GetDefaultValue(int index) const
{
    return instance->getParameters()[index]->getDefaultValue();
}

void CHostedPlugin::SetValue(int index, float value)
{
    instance->getParameters()[index]->setValue(value);
}

std::string CHostedPlugin::GetText(int index, float value) const
{
    return instance->getParameters()[index]->getText(value, 1024).toStdString();
}

// Only converts; the parameter keeps its value until SetValue is called.
float CHostedPlugin::GetValueForText(int index, const std::string& text) const
{
    return instance->getParameters()[index]->getValueForText(ToJuce(text));
}

std::vector<uint8_t> CHostedPlugin::SaveState()
{
    juce::MemoryBlock block;
    instance->getStateInformation(block);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    // Copied out because block dies with this call.
    return std::vector<uint8_t>(bytes, bytes + block.getSize());
}

void CHostedPlugin::RestoreState(const std::vector<uint8_t>& state)
{
    instance->setStateInformation(state.data(), static_cast<int>(state.size()));
    // Updates the restore deferred to the message thread run here, before the caller reads any
    // value.
    DispatchPendingMessages();
}

} // namespace Corvex::JuceHostCheck
