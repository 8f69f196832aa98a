// The load action's load/save objects ("load_save_*" attributes): the save dialog behind
// "Save As...", the load-object action behind the shared folder menu, and that menu's part of
// the slot menu. What follows a load from the folder menu is the action's own
// (LoadAudioPluginAction.cpp): this part calls nothing of it.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Mirren/AppEngine/GUIActions/ObjectFileActions.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/Audio/PluginHost/SharedFolderMenu.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/GUI/Menu.h"

namespace Mirren::Audio::PluginHost
{

namespace
{

Containers::CNamedAttributes MakeLoadSaveAttributes(const SLoadPluginActionSettings& settings)
{
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : settings.loadSaveAttributes)
        attributes.SetValue(name.c_str(), value.c_str());
    return attributes;
}

} // namespace

// Destroyed in this order: the save dialog, the hold on the folder menu, the load action.
class CLoadAudioPluginAction::CLoadSaveObjects
{
public:
    CLoadSaveObjects(Core::ICommand& fileChosen,
                     const Containers::IConstNamedAttributes& attributes)
        : loadObject(AppEngine::ModelActions::ReadAttributeText(attributes, "object_id").c_str(),
                     nullptr),
          folderMenu(attributes), saveDialog(attributes), fileChosen(fileChosen)
    {
        loadObject.ReadAttributes(attributes);
    }
    CLoadSaveObjects(const CLoadSaveObjects&) = delete;
    CLoadSaveObjects& operator=(const CLoadSaveObjects&) = delete;
    ~CLoadSaveObjects() { StopListening(); }

    // The file listener of the shared menu, on only while this action's slot menu is open.
    void StartListening()
    {
        if (isListening)
            return;
        folderMenu.Get().GetBuilder().SetFilePathString(&pathString);
        folderMenu.Get().GetMenu().GetSelectionEvents().AddListener(fileChosen);
        isListening = true;
    }
    void StopListening()
    {
        if (!isListening)
            return;
        folderMenu.Get().GetMenu().GetSelectionEvents().RemoveListener(fileChosen);
        folderMenu.Get().GetBuilder().SetFilePathString(nullptr);
        isListening = false;
    }

    AppEngine::GUIActions::CLoadObjectAction loadObject;
    CSharedFolderMenuHold folderMenu;
    AppEngine::GUIActions::CLaunchObjectSaveDialogAction saveDialog;
    // The action's path string: the file chosen in the folder menu, relative to its root folder.
    DataModel::Objects::CCaptureString pathString{""};
    Core::ICommand& fileChosen;
    bool isListening = false;
};

void CLoadAudioPluginAction::CLoadSaveDeleter::operator()(CLoadSaveObjects* objects) const
{
    delete objects;
}

bool CLoadAudioPluginAction::BindLoadSave(AppEngine::IAppModelConnect& connector)
{
    if (!settings.hasLoadSaveObjects)
        return true;
    if (loadSave == nullptr)
        loadSave.reset(new CLoadSaveObjects(folderFileChosen, MakeLoadSaveAttributes(settings)));
    Core::IMessageLog* const log = GetLog();
    Core::IMessageLog* const saveLog = loadSave->saveDialog.SwapStoredPointer(log);
    const bool isSaveBound = loadSave->saveDialog.Bind(&connector);
    (void)loadSave->saveDialog.SwapStoredPointer(saveLog);
    Core::IMessageLog* const loadLog = loadSave->loadObject.SwapStoredPointer(log);
    const bool isLoadBound = loadSave->loadObject.Bind(&connector);
    (void)loadSave->loadObject.SwapStoredPointer(loadLog);
    return isSaveBound && isLoadBound;
}

void CLoadAudioPluginAction::UnbindLoadSave()
{
    if (loadSave == nullptr)
        return;
    loadSave->StopListening();
    loadSave->saveDialog.Unbind();
    loadSave->loadObject.Unbind();
}

void CLoadAudioPluginAction::SaveSlotAs()
{
    if (loadSave != nullptr)
        loadSave->saveDialog.Execute();
}

void CLoadAudioPluginAction::AddFolderMenu(GUI::IMenu& menu)
{
    if (loadSave == nullptr)
        return;
    CSharedFolderMenu& shared = loadSave->folderMenu.Get();
    // The path string first: the refresh finds this slot's file again and ticks it.
    loadSave->StartListening();
    shared.GetBuilder().Rebuild();
    const int position = menu.AddSubMenu(&shared.GetMenu(), false);
    if (position >= 0 && shared.GetMenu().GetItemCount() == 0)
        (void)menu.EnableItem(position, false);
}

void CLoadAudioPluginAction::EndFolderMenu()
{
    if (loadSave != nullptr)
        loadSave->StopListening();
}

bool CLoadAudioPluginAction::LoadFolderMenuFile()
{
    if (loadSave == nullptr)
        return false;
    loadSave->loadObject.SetFilePath(loadSave->pathString.GetValue());
    loadSave->loadObject.Execute();
    return true;
}

} // namespace Mirren::Audio::PluginHost
