// What the tests of the hosted VST3 processor share: a block of owned channel buffers with its
// process context, and a listener that counts its notifications.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Core/Command.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Mirren::Audio::VST3Host::Testing
{

// Contiguous input and output channels of one length; the context points at them.
class CTestBlock
{
public:
    CTestBlock(int inputs, int outputs, int samples)
        : inputData(static_cast<size_t>(inputs), std::vector<float>(static_cast<size_t>(samples))),
          outputData(static_cast<size_t>(outputs),
                     std::vector<float>(static_cast<size_t>(samples)))
    {
        inputStreams.reserve(inputData.size());
        outputStreams.reserve(outputData.size());
        for (std::vector<float>& channel : inputData)
            inputStreams.emplace_back(channel.data(), samples);
        for (std::vector<float>& channel : outputData)
            outputStreams.emplace_back(channel.data(), samples);
        inputView = std::make_unique<DSP::CAudioStreams>(inputs, inputStreams.data(), false);
        outputView = std::make_unique<DSP::CAudioStreams>(outputs, outputStreams.data(), false);
        context.inputs = inputView.get();
        context.outputs = outputView.get();
        context.samplesCount = samples;
    }

    // Channel c holds (c + 1) x (first + k + 1) at sample k.
    void FillRamp(int first)
    {
        for (size_t channel = 0; channel < inputData.size(); ++channel)
            for (size_t sample = 0; sample < inputData[channel].size(); ++sample)
                inputData[channel][sample] =
                    static_cast<float>(channel + 1) *
                    static_cast<float>(first + static_cast<int>(sample) + 1);
    }

    std::vector<std::vector<float>> inputData;
    std::vector<std::vector<float>> outputData;
    DSP::CProcessContext context;

private:
    std::vector<DSP::CAudioStream> inputStreams;
    std::vector<DSP::CAudioStream> outputStreams;
    std::unique_ptr<DSP::CAudioStreams> inputView;
    std::unique_ptr<DSP::CAudioStreams> outputView;
};

class CCountingListener final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

} // namespace Mirren::Audio::VST3Host::Testing
