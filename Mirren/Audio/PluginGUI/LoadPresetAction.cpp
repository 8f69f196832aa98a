/*
 * Turns the attributes of a skin action into a preset load. The constructor reads the attributes,
 * Bind fetches the thread invoker and, when an id is given, the string object, and Execute posts a
 * command whose handler, Load, works out the path and calls the editor. The string object is read
 * when the command runs, not when Execute posts it.
 */
#include "Mirren/Audio/PluginGUI/LoadPresetAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/ThreadInvoker.h"

namespace
{

const char* AttributeOrEmpty(const Mirren::Containers::IConstNamedAttributes& attributes,
                             const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

} // namespace

CLoadPresetAction::CLoadPresetAction(Mirren::Audio::Plugin::IPresetFileLoader* editor,
                                     const Mirren::Containers::IConstNamedAttributes& attributes)
    : editor(editor)
{
    filePathStringId = AttributeOrEmpty(attributes, "file_path_string_id");
    const char* context = attributes.GetValue("load_context");
    // An attribute that is present but empty stays empty; "Preset" replaces an absent one.
    loadContext = context != nullptr ? context : "Preset";
    Mirren::System::AppendFoldersFromList(rootFolders, attributes.GetValue("root_path"), ';');
    filePath = AttributeOrEmpty(attributes, "file_path");
    Mirren::System::NormalizePath(filePath);
}

bool CLoadPresetAction::Bind(Mirren::AppEngine::IAppModelConnect* connector)
{
    if (connector == nullptr)
        return false;
    invoker = connector->GetThreadInvoker();
    if (filePathStringId.IsEmpty())
        return true;
    filePathString = Mirren::AppEngine::FindConnectedObject<StringObject>(
        *connector, filePathStringId.c_str(), GetLog(), "object");
    return filePathString != nullptr;
}

void CLoadPresetAction::Unbind()
{
    filePathString = nullptr;
    // Without an invoker a later Execute posts nothing until the next Bind.
    invoker = nullptr;
}

void CLoadPresetAction::Execute()
{
    if (invoker != nullptr)
        static_cast<void>(invoker->Post(&loadCommand, false));
}

void CLoadPresetAction::Load()
{
    Mirren::Core::CCharString path(filePath);
    if (filePathString != nullptr)
    {
        // A bound string object wins even when its value is null or empty: there is no fall back
        // to file_path.
        const char* value = filePathString->GetValue();
        path = value != nullptr ? value : "";
    }
    Mirren::System::NormalizePath(path);
    // The result is dropped, so the editor is called whether or not a folder held the file.
    if (!rootFolders.empty())
        static_cast<void>(Mirren::System::ResolvePathInFolders(rootFolders, path, true, -1));
    if (editor != nullptr)
        static_cast<void>(editor->LoadPresetFile(path.c_str(), loadContext.c_str()));
}

Mirren::AppEngine::ICustomActionFactory* CLoadPresetActionFactory::Clone() const
{
    return new CLoadPresetActionFactory(editor);
}

Mirren::AppEngine::ICustomAction*
CLoadPresetActionFactory::CreateAction(const Mirren::Containers::IConstNamedAttributes& attributes)
{
    return new CLoadPresetAction(editor, attributes);
}
