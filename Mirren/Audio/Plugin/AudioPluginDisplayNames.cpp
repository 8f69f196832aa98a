// The display-name objects, made through each description's metadata.
#include "Mirren/Audio/Plugin/AudioPluginDisplayNames.h"

#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/TypeIds.h"
#include "Mirren/System/ThreadInvoker.h"

namespace Mirren::Audio::Plugin
{

namespace AudioPluginDisplayNameEntries
{
constexpr const char* kDisplayNameEntry = "display_name";
} // namespace AudioPluginDisplayNameEntries

CAudioPluginDisplayNames::CAudioPluginDisplayNames() = default;

// The listener passed to Connect must still be alive here if any object is left, since Release
// detaches it from each one.
CAudioPluginDisplayNames::~CAudioPluginDisplayNames()
{
    Release();
}

void CAudioPluginDisplayNames::Connect(const IConstParamInfos& inputs,
                                       const IConstParamInfos& outputs,
                                       System::IThreadInvoker& invoker, Core::ICommand& changed)
{
    // Comes before the new listener is stored: Release detaches through the member, so the old
    // objects need the old pointer.
    Release();
    listener = &changed;
    ConnectList(inputs, inputNames, invoker);
    ConnectList(outputs, outputNames, invoker);
}

void CAudioPluginDisplayNames::ConnectList(const IConstParamInfos& infos, Names& names,
                                           System::IThreadInvoker& invoker)
{
    // One slot per description keeps slot and parameter index equal. With three inputs of which
    // only the last has the entry, the list is null, null, object, and GetInput(2) finds it.
    names.resize(static_cast<std::size_t>(infos.GetCount()));
    for (int index = 0; index < infos.GetCount(); ++index)
    {
        const Runtime::IClonableNamedObjectsFactory* metadata = infos.GetAt(index).GetMetadata();
        if (metadata == nullptr)
            continue;
        // The invoker as extra binds the object to that thread: its events fire there.
        std::unique_ptr<DisplayName> name(static_cast<DisplayName*>(metadata->CreateObject(
            AudioPluginDisplayNameEntries::kDisplayNameEntry,
            Runtime::TTypeIds<DisplayName>::GetInterfaceId(), static_cast<void*>(&invoker))));
        // The slot stays null, which the getters pass on as "no object".
        if (name == nullptr)
            continue;
        name->GetValueChangedEvent().AddListener(*listener);
        names[static_cast<std::size_t>(index)] = std::move(name);
    }
}

// Before Connect and on a second call both lists are empty, so the listener, null at first, is
// never dereferenced.
void CAudioPluginDisplayNames::Release() noexcept
{
    for (Names* names : {&inputNames, &outputNames})
    {
        for (const std::unique_ptr<DisplayName>& name : *names)
        {
            if (name != nullptr)
                name->GetValueChangedEvent().RemoveListener(*listener);
        }
        // Destroys the objects only after they are detached; pointers handed out by GetInput or
        // GetOutput dangle from here on.
        names->clear();
    }
}

// The object stays owned by the list, so the pointer holds only until the next Connect or Release.
CAudioPluginDisplayNames::DisplayName* CAudioPluginDisplayNames::GetInput(int index) const noexcept
{
    return index >= 0 && index < static_cast<int>(inputNames.size())
               ? inputNames[static_cast<std::size_t>(index)].get()
               : nullptr;
}

CAudioPluginDisplayNames::DisplayName* CAudioPluginDisplayNames::GetOutput(int index) const noexcept
{
    // Before Connect the size is 0, so every index gives null.
    return index >= 0 && index < static_cast<int>(outputNames.size())
               ? outputNames[static_cast<std::size_t>(index)].get()
               : nullptr;
}

} // namespace Mirren::Audio::Plugin
