// JUCE's runtime, the VST3 format's scan and instance creation.
#include "tools/juce-host-check/JuceHost.h"

#include "tools/juce-host-check/HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
// JUCE's own message loop step on Linux: runs one batch of queued messages and returns false
// when none was waiting. Not in its headers; the modal loop that wraps it would also sleep.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Corvex::JuceHostCheck
{

struct CJuceHost::CState
{
    juce::ScopedJuceInitialiser_GUI runtime;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};

CJuceHost::CJuceHost() : state(std::make_unique<CState>())
{
}

CJuceHost::~CJuceHost()
{
    DispatchPendingMessages();
}

bool CJuceHost::Scan(const std::string& bundlePath, std::string& error)
{
    state->descriptions.clear();
    const juce::String path(juce::CharPointer_UTF8(bundlePath.c_str()));
    if (!state->format.fileMightContainThisPluginType(path))
    {
        error = bundlePath + ": not a VST3 bundle";
        return false;
    }
    state->format.findAllTypesForFile(state->descriptions, path);
    if (state->descriptions.isEmpty())
    {
        error = bundlePath + ": the bundle offers no plug-in class";
        return false;
    }
    return true;
}

std::vector<std::string> CJuceHost::GetClassNames() const
{
    std::vector<std::string> names;
    for (const auto* description : state->descriptions)
        names.push_back(description->name.toStdString());
    return names;
}

std::unique_ptr<CHostedPlugin> CJuceHost::CreateInstance(std::string& error)
{
    if (state->descriptions.isEmpty())
    {
        error = "no plug-in class scanned";
        return nullptr;
    }
    juce::String message;
    auto instance = state->format.createInstanceFromDescription(
        *state->descriptions[0], kSampleRate, kMaxBlockSamples, message);
    if (instance == nullptr)
    {
        error = "JUCE could not make an instance: " + message.toStdString();
        return nullptr;
    }
    return std::make_unique<CHostedPlugin>(std::move(instance));
}

void DispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

} // namespace Corvex::JuceHostCheck
