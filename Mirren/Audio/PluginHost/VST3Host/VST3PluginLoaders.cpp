// The VST3 plug-in factories, the module iterator and the module loader.
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginLoaders.h"

#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/StoredPluginPath.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginPropertyValue.h"
#include "Mirren/Runtime/StaticFactory.h"

#include <memory>

namespace Mirren::Audio::VST3Host
{

namespace
{

constexpr char kVST3FormatName[] = "VST3";

} // namespace

CVST3PluginPropertyValueFactory::CVST3PluginPropertyValueFactory(const char* name,
                                                                 const char* path,
                                                                 const Steinberg::FUID& classId)
    : name(name), path(path), classId(classId)
{
}

// Path and loadFailure stay, as all entries of one iterator come from the same module.
void CVST3PluginPropertyValueFactory::SetEntry(const char* entryName,
                                               const Steinberg::FUID& entryClassId)
{
    name = entryName;
    classId = entryClassId;
}

// Starts by clearing the failure text, so GetLoadFailure speaks only of the latest call. That text
// is mutable because Create is const in the interface.
PluginHost::IAudioPluginPropertyValue* CVST3PluginPropertyValueFactory::Create() const
{
    loadFailure.Clear();
    auto reference = std::make_unique<CVST3PluginPropertyValue>();
    if (!reference->LoadPluginFromPath(path.c_str(), classId))
    {
        // Copied out because the reference that holds the text is destroyed on return.
        loadFailure = reference->GetLoadFailure();
        return nullptr;
    }
    return reference.release();
}

// The failure text is not carried over. The caller owns the copy, which, unlike the iterator's
// shared factory, is not overwritten when the iterator moves on.
PluginHost::IAudioPluginPropertyValueFactory* CVST3PluginPropertyValueFactory::Clone() const
{
    return new CVST3PluginPropertyValueFactory(name.c_str(), path.c_str(), classId);
}

// Starts no module: the shell does that in First. Until the first GetCurrent the shared factory
// has only the path, with an empty name and class ID.
CVST3PluginIterator::CVST3PluginIterator(const char* path)
    : current("", path, Steinberg::FUID()), shell(path)
{
}

// A pointer from an earlier call shows the new class after this one, so a caller that wants to
// keep an entry must Clone it.
const PluginHost::IAudioPluginPropertyValueFactory* CVST3PluginIterator::GetCurrent() const
{
    current.SetEntry(shell.GetCurrentName().c_str(),
                     Steinberg::FUID::fromTUID(shell.GetCurrentClass().cid));
    return &current;
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::Load(const char* path)
{
    CVST3PluginIterator iterator(path);
    iterator.First();
    Core::CCharString reason;
    if (!iterator.IsDone())
    {
        const std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> chosen =
            PluginHost::CAudioPluginPropertyValue::ChoosePluginFromShell(nullptr, iterator,
                                                                         kVST3FormatName);
        // No class was chosen, so it ends without an error box.
        if (chosen == nullptr)
            return nullptr;
        std::unique_ptr<PluginHost::IAudioPluginPropertyValue> created(chosen->Create());
        if (created != nullptr)
            return created.release();
        // The failure text is not part of the factory interface, hence the cast; should it fail,
        // the box is shown with an empty reason.
        const auto* failed = dynamic_cast<const CVST3PluginPropertyValueFactory*>(chosen.get());
        if (failed != nullptr)
            reason = failed->GetLoadFailure();
    }
    else
    {
        // The module lists nothing: starting it tells why.
        iterator.MoveToEnd();
        (void)LoadVST3Plugin(path, Steinberg::FUID(), &reason);
    }
    // Reached in two ways: the chosen class could not be loaded, or the module listed no class. A
    // successful load has returned above.
    PluginHost::CAudioPluginPropertyValue::ShowLoadFailure(
        nullptr, PluginHost::GetPluginFileTitle(path).c_str(), kVST3FormatName, reason.c_str());
    return nullptr;
}

} // namespace Mirren::Audio::VST3Host

MIRREN_REGISTER_CLASS(Mirren::Audio::VST3Host::CVST3PluginPropertyLoader,
                      Mirren::DataModel::Objects::IDynamicPropertyValueLoader);
