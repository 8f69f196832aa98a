// "OpenUrl" and "OpenDirectory": hand a link, document, file or folder to the desktop, optionally
// to a given program, and show a folder in the file manager.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/System/FolderList.h"

namespace Mirren::AppEngine::GUIActions
{

// Attributes: "url", "application", "url_string_id", "application_string_id",
// "root_path_index_param_id", "root_path". A relative path is opened in the first root folder
// where it exists, the one of the index parameter first; a link (http, https, mailto) is handed
// over as it is. Launches go through the engine's launcher. Model's thread.
class COpenURLAction final : public CBaseCustomAction
{
public:
    explicit COpenURLAction(const Containers::IConstNamedAttributes& attributes);

    // Looks up the strings and the parameter whose ids are given; true even when one is missing,
    // the stored texts then being used.
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

private:
    Core::CCharString url;
    Core::CCharString application;
    Core::CCharString urlStringId;
    Core::CCharString applicationStringId;
    Core::CCharString rootIndexParamId;
    System::CFolderList rootFolders;
    ConstStringObject* urlString = nullptr;
    ConstStringObject* applicationString = nullptr;
    DataModel::ConstParamObject* rootIndexParam = nullptr;
};

// Attributes: "url", "url_string_id", "root_path". Shows the folder, or the folder of a file or
// of a path that is no folder, in the file manager. Model's thread.
class COpenDirectoryAction final : public CBaseCustomAction
{
public:
    explicit COpenDirectoryAction(const Containers::IConstNamedAttributes& attributes);

    // True even when the string is missing.
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override { urlString = nullptr; }
    void Execute() override;

private:
    Core::CCharString url;
    Core::CCharString urlStringId;
    System::CFolderList rootFolders;
    ConstStringObject* urlString = nullptr;
};

using COpenURLActionFactory = ModelActions::TModelActionFactory<COpenURLAction>;
using COpenDirectoryActionFactory = ModelActions::TModelActionFactory<COpenDirectoryAction>;

} // namespace Mirren::AppEngine::GUIActions
