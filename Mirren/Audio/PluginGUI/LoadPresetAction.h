// The skin action type "LoadPresetFile": a skin button that loads a preset file of the plug-in,
// named by its attributes or by a string object of the skin, on the skin model's thread.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/System/FolderList.h"

namespace Mirren::DataModel
{
template<typename T, class Info>
class TIConstCaptureObject;
namespace Objects
{
class IConstStringInfo;
}
} // namespace Mirren::DataModel

namespace Mirren::System
{
class IThreadInvoker;
}

namespace Mirren::Audio::Plugin
{

// The editor's preset load: the presets manager loads the file with the context (the text of
// the stream's "ApplicativeContext"), inside the editor's preset load bracket.
class IPresetFileLoader
{
public:
    virtual bool LoadPresetFile(const char* path, const char* context) = 0;
    virtual ~IPresetFileLoader() {}
};

} // namespace Mirren::Audio::Plugin

// Attributes: "file_path" (the preset file), "file_path_string_id" (a string object whose
// value replaces file_path when bound), "load_context" ("Preset" when absent) and "root_path"
// (folders separated by ';' against which a relative path is resolved, the first that holds
// the file winning). Execute before Bind does nothing; the load runs on the invoker of the
// objects the action was bound to. The editor is borrowed and outlives the skin.
class CLoadPresetAction : public Mirren::AppEngine::CBaseCustomAction
{
public:
    using StringObject = Mirren::DataModel::TIConstCaptureObject<
        const char*, Mirren::DataModel::Objects::IConstStringInfo>;

    CLoadPresetAction(Mirren::Audio::Plugin::IPresetFileLoader* editor,
                      const Mirren::Containers::IConstNamedAttributes& attributes);
    CLoadPresetAction(const CLoadPresetAction&) = delete;
    CLoadPresetAction& operator=(const CLoadPresetAction&) = delete;

    // A missing or mistyped string object is logged and fails the bind; the invoker is kept
    // in every case, so the action still loads its file_path.
    bool Bind(Mirren::AppEngine::IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

    [[nodiscard]] const char* GetFilePath() const noexcept { return filePath.c_str(); }
    [[nodiscard]] const char* GetLoadContext() const noexcept { return loadContext.c_str(); }
    [[nodiscard]] const Mirren::System::CFolderList& GetRootFolders() const noexcept
    {
        return rootFolders;
    }

private:
    void Load();

    Mirren::Core::CCharString filePath;
    Mirren::Core::CCharString loadContext;
    Mirren::Core::CCharString filePathStringId;
    Mirren::System::CFolderList rootFolders;
    Mirren::Core::TCommand<CLoadPresetAction> loadCommand{this, &CLoadPresetAction::Load};
    StringObject* filePathString = nullptr;
    Mirren::Audio::Plugin::IPresetFileLoader* const editor;
    Mirren::System::IThreadInvoker* invoker = nullptr;
};

// Makes the "LoadPresetFile" actions of one editor (borrowed).
class CLoadPresetActionFactory : public Mirren::AppEngine::CBaseCustomActionFactory
{
public:
    explicit CLoadPresetActionFactory(Mirren::Audio::Plugin::IPresetFileLoader* editor)
        : editor(editor)
    {
    }
    [[nodiscard]] Mirren::AppEngine::ICustomActionFactory* Clone() const override;
    [[nodiscard]] Mirren::AppEngine::ICustomAction*
    CreateAction(const Mirren::Containers::IConstNamedAttributes& attributes) override;

private:
    Mirren::Audio::Plugin::IPresetFileLoader* const editor;
};
