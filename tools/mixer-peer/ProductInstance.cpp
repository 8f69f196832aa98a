// The product's plug-in made, started and run as a host without VST3 runs it.
#include "tools/mixer-peer/ProductInstance.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "PluginsFilters/ProductPlugin.h"
#include "tools/rt-watch/RTWatch.h"

namespace Corvex::MixerPeer
{

using Mirren::Audio::Plugin::CAudioPluginFromCore;
using Mirren::Audio::Plugin::IAudioPlugin;

// Defaulted here rather than in the header, because destroying the plugin pointer needs the
// complete CAudioPluginFromCore, which the header only declares.
CProductInstance::CProductInstance() = default;

CProductInstance::~CProductInstance()
{
    // Runs before the members are destroyed, while the plug-in that gave the processor still
    // exists.
    Stop();
}

bool CProductInstance::Create(std::ostream& errors)
{
    std::unique_ptr<IAudioPlugin> created(static_cast<IAudioPlugin*>(Mirren::Runtime::CreateObject(
        PluginsFilters::kProductClassId, Mirren::Runtime::kAudioPluginFactoryInterfaceId)));
    // A null object and one of another type both give null here. Until the checks pass, created
    // keeps ownership and deletes the object on failure; after them it lets go, and plugin takes
    // over the same object through fromCore.
    auto* fromCore = dynamic_cast<CAudioPluginFromCore*>(created.get());
    if (fromCore == nullptr || fromCore->GetAudioProcessor() == nullptr)
    {
        errors << "the product is not registered in this program\n";
        return false;
    }
    static_cast<void>(created.release());
    plugin.reset(fromCore);
    processor = plugin->GetAudioProcessor();
    return true;
}

bool CProductInstance::Start(int blockSize, double sampleRate, std::ostream& errors)
{
    Mirren::Audio::DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = blockSize;
    setup.inputChannels = kHostChannels;
    setup.outputChannels = kHostChannels;
    processor->Initialize(sampleRate, setup);
    processor->StartProcessing();
    // Set before the layout check, so that when Start fails there, Stop or the destructor still
    // ends the processing begun above.
    isStarted = true;
    const Mirren::Audio::DSP::IIOConfiguration* layout = processor->GetIOConfiguration();
    if (layout == nullptr || layout->GetOutputsInfo().GetCount() < kHostChannels)
    {
        errors << "the mixer offers no stereo output\n";
        return false;
    }
    // The buffers hold blockSize samples for each channel, so a later Process must not ask for
    // more frames than that. The context keeps pointers to these members, not copies.
    inputs.SetCount(kHostChannels, false);
    outputs.SetCount(kHostChannels, false);
    for (int channel = 0; channel < kHostChannels; ++channel)
    {
        inputs.GetVector()[channel].SetSamplesCount(blockSize, false);
        outputs.GetVector()[channel].SetSamplesCount(blockSize, false);
    }
    context.inputs = &inputs;
    context.outputs = &outputs;
    return true;
}

void CProductInstance::Process(int frames, int64_t)
{
    context.samplesCount = frames;
    RTWatch::CWatchedSpan span;
    processor->Process(context);
}

void CProductInstance::Stop()
{
    if (!isStarted)
        return;
    // Cleared so that a second Stop, such as the destructor's after a run, returns at once.
    isStarted = false;
    processor->StopProcessing();
}

float* CProductInstance::GetInput(int channel)
{
    return inputs.GetVector()[channel].GetData();
}

const float* CProductInstance::GetMaster(int channel) const
{
    return outputs.GetAt(channel).GetData();
}

} // namespace Corvex::MixerPeer
