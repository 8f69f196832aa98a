// The effects of a VST2 module one by one: a shell module is asked for its sub-plug-ins through
// its own effect, which no adapter owns; any other module gives its one effect as id 0.
#include "Mirren/Audio/PluginHost/VSTHost/PluginText.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTBinary.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTEntry.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"

namespace Mirren::Audio::VSTHost
{

namespace
{

constexpr size_t kPluginNameBufferBytes = 256;
constexpr size_t kShellNameBufferBytes = 128;

intptr_t Dispatch(AEffect* effect, int32_t opcode, void* pointer)
{
    return effect->dispatcher(effect, opcode, 0, 0, pointer, 0.0f);
}

} // namespace

CVSTPluginAdapter::CVSTShellIterator::CVSTShellIterator(const char* path)
    : path(path == nullptr ? "" : path)
{
}

CVSTPluginAdapter::CVSTShellIterator::~CVSTShellIterator()
{
    CVSTShellIterator::Close();
}

void CVSTPluginAdapter::CVSTShellIterator::Close()
{
    if (effect != nullptr)
    {
        Dispatch(effect, effClose, nullptr);
        effect = nullptr;
    }
    if (module != nullptr)
    {
        PluginHost::FreePluginModule(module);
        module = nullptr;
    }
    currentID = -1;
}

void CVSTPluginAdapter::CVSTShellIterator::Start()
{
    currentID = -1;
    if (module == nullptr)
        module = PluginHost::LoadPluginModule(path.c_str());
    if (module == nullptr)
        return;
    void* const entry = FindVSTEntry(module);
    if (entry == nullptr)
        return;
    if (effect == nullptr)
    {
        // The current shell id stays 0, so a shell module answers with its shell effect.
        effect = CallVSTEntry(entry, 0);
        if (effect == nullptr)
            return;
        if (effect->dispatcher == nullptr)
        {
            // Nothing can be asked of it, not even to close.
            effect = nullptr;
            return;
        }
    }
    effect->resvd1 = 0;
    effect->resvd2 = 0;
    isShell = Dispatch(effect, effGetPlugCategory, nullptr) == kPlugCategShell;
    if (isShell)
    {
        Next();
        return;
    }
    ReadSingleEffect();
}

void CVSTPluginAdapter::CVSTShellIterator::ReadSingleEffect()
{
    Dispatch(effect, effOpen, nullptr);
    char buffer[kPluginNameBufferBytes] = {};
    Dispatch(effect, effGetEffectName, buffer);
    TerminatePluginBuffer(buffer, sizeof(buffer));
    currentName = ReadPluginText(buffer);
    if (currentName.IsEmpty())
        currentName = GetVSTDefaultName(path.c_str());
    currentID = 0;
    Dispatch(effect, effClose, nullptr);
    effect = nullptr;
}

void CVSTPluginAdapter::CVSTShellIterator::Next()
{
    if (!isShell || effect == nullptr)
    {
        currentID = -1;
        return;
    }
    char buffer[kShellNameBufferBytes] = {};
    const intptr_t id = Dispatch(effect, effShellGetNextPlugin, buffer);
    TerminatePluginBuffer(buffer, sizeof(buffer));
    currentID = static_cast<int32_t>(id);
    if (currentID == 0)
    {
        currentID = -1;
        return;
    }
    currentName = ReadPluginText(buffer);
}

} // namespace Mirren::Audio::VSTHost
