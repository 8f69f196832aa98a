// The audio classes of a VST3 module one by one, for the plug-in lists: the module is started
// once and its factory walked in index order, controller classes passed over.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostModule.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostText.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"

namespace Mirren::Audio::VST3Host
{

namespace
{

// Has to match the SDK's category text exactly; edit controller classes carry a different one and
// so drop out of the walk.
constexpr const char* kAudioModuleCategory = "Audio Module Class";

} // namespace

CVST3PluginAdapter::CVST3ShellIterator::CVST3ShellIterator(const char* path)
    : path(path == nullptr ? "" : path)
{
}

CVST3PluginAdapter::CVST3ShellIterator::~CVST3ShellIterator()
{
    // Named with its class because a destructor does not dispatch to overrides in derived classes.
    CVST3ShellIterator::Close();
}

Core::CCharString CVST3PluginAdapter::CVST3ShellIterator::GetCurrentName() const
{
    return Core::CCharString(ReadVST3Text(current.name).c_str());
}

void CVST3PluginAdapter::CVST3ShellIterator::Close()
{
    // The factory's code lives in the module, so it is released before the module is ended.
    if (factory != nullptr)
    {
        factory->release();
        factory = nullptr;
    }
    EndVST3Module(module);
    module = nullptr;
    currentIndex = -1;
}

void CVST3PluginAdapter::CVST3ShellIterator::Start()
{
    currentIndex = -1;
    // Module and factory survive from an earlier Start, so a repeated call only rewinds the walk;
    // Close is what lets them go.
    if (module == nullptr)
        module = StartVST3Module(path.c_str());
    if (module == nullptr)
        return;
    if (factory == nullptr)
        factory = GetVST3ModuleFactory(module);
    if (factory == nullptr)
        return;
    Next();
}

void CVST3PluginAdapter::CVST3ShellIterator::Next()
{
    if (factory == nullptr)
    {
        currentIndex = -1;
        return;
    }
    const Steinberg::int32 count = CountVST3Classes(*factory);
    // Continues behind the last hit; after Start's reset to -1 that is index 0. For the classes
    // audio, controller, audio, Start stops at 0, the following Next at 2 and the one after that
    // sets -1, the end mark.
    for (Steinberg::int32 index = currentIndex + 1; index < count; ++index)
    {
        // current is overwritten by rejected classes too, so it describes the found class only
        // while currentIndex is not -1.
        if (factory->getClassInfo(index, &current) == Steinberg::kResultOk &&
            ReadVST3Text(current.category) == kAudioModuleCategory)
        {
            currentIndex = index;
            return;
        }
    }
    currentIndex = -1;
}

} // namespace Mirren::Audio::VST3Host
