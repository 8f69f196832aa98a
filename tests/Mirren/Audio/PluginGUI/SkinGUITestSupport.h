// What the plug-in editor's tests connect it to: a window to open in, parameters, a presets
// manager, an undo history and a plug-in model whose loads and changes the test drives, and
// the action types the hosted plug-in slots would register.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/Audio/Plugin/AudioPluginModel.h"
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginGUI/GUIConnections.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/CoreUtilities/Folder.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Platform/Styles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin::Testing
{

// A frameless top-level window the editor opens in, as a host's editor frame.
class CSkinGUIHostWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Mirren_PluginGUI_SkinGUIHostClass_", 0,
                                          Platform::Style::Popup, 0});
    }
};

// Parameters 0 to count - 1 of a plug-in, each over 0..10 at the value of its index.
class CSkinGUITestParams final : public InputParamValues
{
public:
    explicit CSkinGUITestParams(int count)
    {
        for (int index = 0; index < count; ++index)
        {
            auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
            param->GetWritableInfo().SetMax(10.0);
            param->SetValue(index);
            params.push_back(std::move(param));
        }
    }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(params.size()); }
    [[nodiscard]] const AppEngine::ISkinModel::Param& GetAt(int index) const override
    {
        return *params[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] AppEngine::ISkinModel::Param& GetAt(int index) override
    {
        return *params[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] DataModel::Objects::CCaptureParam& Param(int index) const
    {
        return *params[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
};

// An undo history that counts the steps recorded and the openings of an editor.
class CSkinGUITestHistory final : public Serialization::IHistoryManager
{
public:
    bool CanRedo() const override { return false; }
    bool CanUndo() const override { return false; }
    bool Redo() override { return false; }
    bool Undo() override { return false; }
    bool SaveState() override
    {
        ++steps;
        return true;
    }
    bool UpdateState() override
    {
        ++updates;
        return true;
    }
    void Clear() override {}
    bool IsRestoring() const override { return isRestoring; }
    Core::IEventProvider& GetCanRedoChangedEvent() override { return events; }
    Core::IEventProvider& GetCanUndoChangedEvent() override { return events; }

    int steps = 0;
    int updates = 0;
    bool isRestoring = false;

private:
    Core::CEventProvider events;
};

class CSkinGUITestPreset final : public IPreset
{
public:
    CSkinGUITestPreset() = default;
    [[nodiscard]] const char* GetName() const override { return "Preset"; }
    [[nodiscard]] bool Load() override { return true; }
};

// A presets manager without presets: a file load runs the test's action and answers true; the
// current name and path are the test's.
class CSkinGUITestPresets final : public IPresetsManager
{
public:
    using Presets = CoreUtilities::TDynamicCollection<CSkinGUITestPreset, IPreset>;

    Containers::IVector<IPreset>& GetFactoryPresets() override { return factory; }
    Containers::IFolder<int>& GetFactoryPresetsFolder() override { return factoryFolder; }
    Containers::IVector<IPreset>& GetUserPresets() override { return user; }
    Containers::IFolder<int>& GetUserPresetsFolder() override { return userFolder; }
    void RefreshPresets() override {}
    Core::CCharString GetCurrentPresetName() const override { return name.c_str(); }
    Core::CCharString GetCurrentPresetFilePath() const override { return path.c_str(); }
    int GetCurrentPresetIndex() const override { return -1; }
    void SelectPreviousPreset() override {}
    void SelectNextPreset() override {}
    Core::IEventProvider& GetPresetChangedEvent() override { return changed; }
    void SetCurrentPresetFilePath(const char* newPath) override { path = newPath; }
    bool SavePreset(const char*, const char*) override { return true; }
    bool LoadPresetFile(const char* file, const char* context) override
    {
        loads.emplace_back(std::string(file) + "|" + (context != nullptr ? context : "(null)"));
        if (onLoad)
            onLoad();
        return true;
    }
    bool SaveDefaultPreset() override { return true; }
    bool LoadInitialState() override { return true; }
    void DeleteDefaultPreset() override {}

    std::string name;
    std::string path;
    std::vector<std::string> loads;
    std::function<void()> onLoad;
    Core::CEventProvider changed;

private:
    Presets factory;
    Presets user;
    CoreUtilities::Folder<int> factoryFolder;
    CoreUtilities::Folder<int> userFolder;
};

// A plug-in model without models: only its two change events, which the test fires.
class CSkinGUITestPluginModel final : public IAudioPluginModel
{
public:
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    bool IsEnabled() const override { return true; }
    Core::IEventProvider& GetEnabledChangedEvent() override { return enabledEvent; }
    void SetEnabled(bool) override {}
    const AppEngine::ISkinModel* GetModel() const override { return nullptr; }
    AppEngine::ISkinModel* GetModel() override { return nullptr; }
    const AppEngine::ISkinModel* GetSharedModel() const override { return nullptr; }
    AppEngine::ISkinModel* GetSharedModel() override { return nullptr; }
    const AppEngine::ISkinModel* GetGlobalModel() const override { return nullptr; }
    AppEngine::ISkinModel* GetGlobalModel() override { return nullptr; }
    Core::IEventProvider& GetStateChangedEvents() override { return stateChanged; }
    Core::IEventProvider& GetOtherModelEvents() override { return otherChanges; }
    void SetConnections(const IPluginGUIConnections*) override {}
    void UnloadInstanceAndSharedModels() override {}

    Core::CEventProvider stateChanged;
    Core::CEventProvider otherChanges;

private:
    Core::CEventProvider enabledEvent;
};

// The factories of one test's action types: what was made and deleted, in order, as
// "made <type> <n>" and "deleted <type> <n>".
struct CSkinGUIActionTypeLog
{
    std::vector<std::string> events;
    int made = 0;
};

class CSkinGUITestActionFactory final : public AppEngine::CBaseCustomActionFactory
{
public:
    CSkinGUITestActionFactory(CSkinGUIActionTypeLog& log, std::string type, Core::ICapture* capture,
                              Core::ICommand* changeNotification)
        : log(log), type(std::move(type)), number(++log.made), capture(capture),
          changeNotification(changeNotification)
    {
        log.events.push_back("made " + this->type + " " + std::to_string(number));
    }
    ~CSkinGUITestActionFactory() override
    {
        log.events.push_back("deleted " + type + " " + std::to_string(number));
    }
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CSkinGUITestActionFactory(log, type, capture, changeNotification);
    }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override
    {
        return nullptr;
    }

    CSkinGUIActionTypeLog& log;
    const std::string type;
    const int number;
    Core::ICapture* const capture;
    Core::ICommand* const changeNotification;
};

} // namespace Mirren::Audio::Plugin::Testing
