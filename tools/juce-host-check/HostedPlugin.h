// One plug-in instance as JUCE's VST3 hosting classes present it to a host: set-up, blocks,
// parameters by index, name and text, the state a host saves, and the audio buses.
#pragma once

#include "tools/juce-host-check/TestSignal.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace juce
{
class AudioPluginInstance;
} // namespace juce

namespace Corvex::JuceHostCheck
{

// The set-up every check uses, as a host running at 48 kHz with blocks of up to 1,024 samples.
inline constexpr double kSampleRate = 48000.0;
inline constexpr int kMaxBlockSamples = 1024;

// One audio bus as JUCE lays it out: its channels follow those of the enabled buses before it
// in the instance's buffer.
struct CHostedBus
{
    std::string name;
    bool isInput = false;
    int index = 0;
    int channelsCount = 0;
    bool isEnabled = false;
    // Its first channel in the buffer; meaningful when enabled.
    int firstChannel = 0;
};

// What one block handed straight to the plug-in's processor with separate input and output
// buffers gave: every output channel of every bus, and each output bus's silence flags.
struct COutOfPlaceBlock
{
    CAudio outputs;
    std::vector<uint64_t> silenceFlags;
};

// Owns one instance; made by CJuceHost::CreateInstance. Main thread only, like the host.
class CHostedPlugin
{
public:
    explicit CHostedPlugin(std::unique_ptr<juce::AudioPluginInstance> instance);
    ~CHostedPlugin();
    CHostedPlugin(const CHostedPlugin&) = delete;
    CHostedPlugin& operator=(const CHostedPlugin&) = delete;

    // Sets the instance up for blocks of up to maxBlockSamples at kSampleRate, after releasing
    // an earlier set-up (a host's stop and start, which resets the plug-in's processing).
    void Prepare(int maxBlockSamples);
    void Release();

    [[nodiscard]] int GetInputChannelsCount() const;
    [[nodiscard]] int GetOutputChannelsCount() const;

    // Runs input through the prepared instance in blocks of the given lengths, taken in turn
    // and again from the first, in one buffer as JUCE hands it (the plug-in processes in place).
    // The output has GetOutputChannelsCount channels of the input's length; input channels
    // beyond the instance's inputs are left out, missing ones are silent. Queued messages run
    // after every block.
    [[nodiscard]] CAudio Render(const CAudio& input, std::span<const int> blockLengths);

    [[nodiscard]] int GetParametersCount() const;
    [[nodiscard]] std::string GetParameterName(int index) const;
    // The first parameter with this name; -1 when none has it.
    [[nodiscard]] int FindParameter(const std::string& name) const;
    // Normalised values, 0 to 1: what the host shows and saves, and what it declares as default.
    [[nodiscard]] float GetValue(int index) const;
    [[nodiscard]] float GetDefaultValue(int index) const;
    // As a host's automation or a user's edit: the controller hears it at once, the processor
    // with the next block.
    void SetValue(int index, float value);
    [[nodiscard]] std::string GetText(int index, float value) const;
    [[nodiscard]] float GetValueForText(int index, const std::string& text) const;

    // The state a host stores in its session (both the processor's and the controller's), and
    // its restoring, which rereads every parameter value from the controller.
    [[nodiscard]] std::vector<uint8_t> SaveState();
    void RestoreState(const std::vector<uint8_t>& state);

    [[nodiscard]] std::vector<CHostedBus> GetBuses() const;
    // Asks JUCE to enable one bus with its default (or last) layout. False when the instance
    // refuses it or leaves it without channels. The instance must be released.
    [[nodiscard]] bool EnableBus(bool isInput, int index);

    // One block of input handed to the prepared instance's processor directly, with output
    // buffers apart from the input ones and filled with GetFillPattern first, as a host that
    // does not process in place. Every enabled bus gets its channels; input holds the input
    // buses' channels in JUCE's order. False when the instance is no VST3 processor or the
    // processor refuses the block.
    [[nodiscard]] bool ProcessOutOfPlace(const CAudio& input, COutOfPlaceBlock& block);

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

} // namespace Corvex::JuceHostCheck
