// The VST2 plug-in factories, the module iterator and the module file loader.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginLoaders.h"

#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/StoredPluginPath.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/Runtime/StaticFactory.h"

#include <memory>

namespace Mirren::Audio::VSTHost
{

namespace
{

// Makes slot values from the plug-ins a VST2 module lists. The loader opens the module through the
// iterator, has one factory chosen, and lets that factory create a value with the plug-in loaded.
// When this fails, the cause travels from the value to the factory and from there to the error
// box. The iterator overwrites a single factory as it moves, so an entry that has to outlast the
// next step must be cloned.
constexpr char kVSTFormatName[] = "VST";

} // namespace

CVSTPluginPropertyValueFactory::CVSTPluginPropertyValueFactory(const char* name, const char* path,
                                                               int32_t id)
    : name(name), path(path), id(id)
{
}

void CVSTPluginPropertyValueFactory::SetEntry(const char* entryName, int32_t entryID)
{
    name = entryName;
    id = entryID;
}

PluginHost::IAudioPluginPropertyValue* CVSTPluginPropertyValueFactory::Create() const
{
    // Cleared up front, so a failure text belongs to the latest call; a negative ID returns null
    // with an empty text.
    loadFailure.Clear();
    if (id < 0)
        return nullptr;
    auto reference = std::make_unique<CVSTPluginPropertyValue>();
    if (!reference->LoadPluginFromPath(path.c_str(), id))
    {
        // Copied now, because the reference that holds the text is destroyed on return.
        loadFailure = reference->GetLoadFailure();
        return nullptr;
    }
    return reference.release();
}

// The clone takes name, path and ID, and starts without a failure text.
PluginHost::IAudioPluginPropertyValueFactory* CVSTPluginPropertyValueFactory::Clone() const
{
    return new CVSTPluginPropertyValueFactory(name.c_str(), path.c_str(), id);
}

CVSTPluginIterator::CVSTPluginIterator(const char* path) : current("", path, 0), shell(path) {}

void CVSTPluginIterator::First()
{
    // A shell lists its sub-plug-ins once per opening: a listing under way is closed first.
    shell.Close();
    shell.Start();
}

const PluginHost::IAudioPluginPropertyValueFactory* CVSTPluginIterator::GetCurrent() const
{
    // Once the listing is done the ID is -1, and a factory filled from it creates nothing.
    current.SetEntry(shell.GetCurrentName(), shell.GetCurrentID());
    return &current;
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::Load(const char* path)
{
    CVSTPluginIterator iterator(path);
    iterator.First();
    Core::CCharString reason;
    if (!iterator.IsDone())
    {
        const std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> chosen =
            PluginHost::CAudioPluginPropertyValue::ChoosePluginFromShell(nullptr, iterator,
                                                                         kVSTFormatName);
        if (chosen == nullptr)
            return nullptr;
        std::unique_ptr<PluginHost::IAudioPluginPropertyValue> created(chosen->Create());
        if (created != nullptr)
            return created.release();
        // The failure text is not reached through the factory interface, hence the cast; with
        // another factory type the reason stays empty.
        const auto* failed = dynamic_cast<const CVSTPluginPropertyValueFactory*>(chosen.get());
        if (failed != nullptr)
            reason = failed->GetLoadFailure();
    }
    else
    {
        // The module lists nothing: the load itself tells why.
        iterator.MoveToEnd();
        (void)LoadVSTPlugin(path, 0, &reason);
    }
    PluginHost::CAudioPluginPropertyValue::ShowLoadFailure(
        nullptr, PluginHost::GetPluginFileTitle(path).c_str(), kVSTFormatName, reason.c_str());
    return nullptr;
}

} // namespace Mirren::Audio::VSTHost

MIRREN_REGISTER_CLASS(Mirren::Audio::VSTHost::CVSTPluginPropertyLoader,
                      Mirren::DataModel::Objects::IDynamicPropertyValueLoader);
