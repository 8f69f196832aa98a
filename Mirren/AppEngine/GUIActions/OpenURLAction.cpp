// The opening actions: texts taken from the model at each run, paths resolved in the root
// folders, and the launch through the engine's launcher.
#include "Mirren/AppEngine/GUIActions/OpenURLAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/GUIActions/GUIActionPaths.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/ShellOpen.h"

#include <cmath>

namespace Mirren::AppEngine::GUIActions
{

namespace
{

constexpr const char* kStringWord = "string";

ConstStringObject* FindOpenerString(IAppModelConnect& connector, const Core::CCharString& id,
                                    Core::IMessageLog* log)
{
    if (id.IsEmpty())
        return nullptr;
    return FindConnectedObject<ConstStringObject>(connector, id.c_str(), log, kStringWord);
}

// The parameter's value truncated toward zero; -1 when it is none or out of the int range.
int ReadPreferredIndex(const DataModel::ConstParamObject* param)
{
    if (param == nullptr)
        return -1;
    const double value = std::trunc(param->GetValue());
    return value >= 0.0 && value <= 1e9 ? static_cast<int>(value) : -1;
}

// The path normalised and resolved in the folders (when there are any); false when it is
// relative and would climb out of them, so that nothing may be opened.
bool ResolveOpenedPath(const System::CFolderList& folders, Core::CCharString& path,
                       int preferredIndex)
{
    if (folders.empty())
        return true;
    System::NormalizePath(path);
    if (ClimbsOutOfFolder(path))
        return false;
    (void)ResolveExistingPath(folders, path, preferredIndex);
    return true;
}

} // namespace

COpenURLAction::COpenURLAction(const Containers::IConstNamedAttributes& attributes)
    : url(ModelActions::ReadAttributeText(attributes, "url")),
      application(ModelActions::ReadAttributeText(attributes, "application")),
      urlStringId(ModelActions::ReadAttributeText(attributes, "url_string_id")),
      applicationStringId(ModelActions::ReadAttributeText(attributes, "application_string_id")),
      rootIndexParamId(ModelActions::ReadAttributeText(attributes, "root_path_index_param_id")),
      rootFolders(ReadRootFolders(attributes))
{
}

bool COpenURLAction::Bind(IAppModelConnect* connector)
{
    urlString = FindOpenerString(*connector, urlStringId, GetLog());
    applicationString = FindOpenerString(*connector, applicationStringId, GetLog());
    rootIndexParam = rootIndexParamId.IsEmpty()
                         ? nullptr
                         : FindConstParamObject(*connector, rootIndexParamId.c_str(), GetLog(),
                                                "parameter");
    return true;
}

void COpenURLAction::Unbind()
{
    urlString = nullptr;
    applicationString = nullptr;
    rootIndexParam = nullptr;
}

void COpenURLAction::Execute()
{
    if (urlString != nullptr)
        url = urlString->GetValue();
    if (applicationString != nullptr)
        application = applicationString->GetValue();
    if (url.IsEmpty() && application.IsEmpty())
        return;
    Core::CCharString program(application);
    System::NormalizePath(program);
    Core::CCharString target(url);
    if (!IsLinkText(target.c_str()) &&
        !ResolveOpenedPath(rootFolders, target, ReadPreferredIndex(rootIndexParam)))
        return;
    // A link reaches the program, or the desktop opener, as it is; anything else as a path.
    (void)System::OpenUrl(target.c_str(), program.c_str(), GetAppShellLauncher());
}

COpenDirectoryAction::COpenDirectoryAction(const Containers::IConstNamedAttributes& attributes)
    : url(ModelActions::ReadAttributeText(attributes, "url")),
      urlStringId(ModelActions::ReadAttributeText(attributes, "url_string_id")),
      rootFolders(ReadRootFolders(attributes))
{
}

bool COpenDirectoryAction::Bind(IAppModelConnect* connector)
{
    urlString = FindOpenerString(*connector, urlStringId, GetLog());
    return true;
}

void COpenDirectoryAction::Execute()
{
    if (urlString != nullptr)
        url = urlString->GetValue();
    Core::CCharString path = ModelActions::NormalizedPathText(url.c_str());
    if (!ResolveOpenedPath(rootFolders, path, -1) || path.IsEmpty())
        return;
    if (!System::DirectoryExists(path.c_str()))
        System::GoToParentFolder(path);
    (void)System::ShellOpen(path.c_str(), nullptr, GetAppShellLauncher());
}

} // namespace Mirren::AppEngine::GUIActions
