// What the plug-in editor's tests connect it to: a window to open in, parameters, a presets
// manager, an undo history and a plug-in model whose loads and changes the test drives, the
// action types the hosted plug-in slots would register, and the fixture that holds them.
#pragma once

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Audio/Plugin/AudioPluginModel.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/CoreUtilities/Folder.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Styles.h"
#include "tests/Mirren/Audio/PluginGUI/PluginParamsTestSupport.h"
#include "tests/Mirren/Audio/PluginGUI/SkinPathsTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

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
        // The popup style gives the window no frame or caption of its own. The size comes from the
        // SetSize call the fixture makes before Create.
        return CreateNativeWindow(owner, {"::_Mirren_PluginGUI_SkinGUIHostClass_", 0,
                                          Platform::Style::Popup, 0});
    }
};

using CSkinGUITestParams = CPluginTestParams;
using CSkinGUITestOutputs = CPluginTestOutputs;

// An undo history that counts the steps recorded and the openings of an editor.
class CSkinGUITestHistory final : public Serialization::IHistoryManager
{
public:
    // Undo and redo are never available here, so a test sees what the editor records and not the
    // effect of going back.
    bool CanRedo() const override { return false; }
    bool CanUndo() const override { return false; }
    bool Redo() override { return false; }
    bool Undo() override { return false; }
    // Answers true as a history that stored the step would, but keeps nothing except the count.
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
    // The test sets the flag itself to put the editor in the middle of a restore; nothing in this
    // class changes it.
    bool IsRestoring() const override { return isRestoring; }
    // Both getters hand out the same provider, so a listener added through either one ends up in
    // the same place.
    Core::IEventProvider& GetCanRedoChangedEvent() override { return events; }
    Core::IEventProvider& GetCanUndoChangedEvent() override { return events; }

    int steps = 0;
    int updates = 0;
    bool isRestoring = false;

private:
    Core::CEventProvider events;
};

// Gives the preset collections below a concrete element type. Loading one succeeds without
// touching any state.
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

    // The four collections stay empty because nothing in this class fills them, so preset menus
    // have no entries to show.
    Containers::IVector<IPreset>& GetFactoryPresets() override { return factory; }
    Containers::IFolder<int>& GetFactoryPresetsFolder() override { return factoryFolder; }
    Containers::IVector<IPreset>& GetUserPresets() override { return user; }
    Containers::IFolder<int>& GetUserPresetsFolder() override { return userFolder; }
    void RefreshPresets() override {}
    Core::CCharString GetCurrentPresetName() const override { return name.c_str(); }
    Core::CCharString GetCurrentPresetFilePath() const override { return path.c_str(); }
    // No index is current even when the test has set a name or a path, since those two are plain
    // strings independent of the collections.
    int GetCurrentPresetIndex() const override { return -1; }
    void SelectPreviousPreset() override {}
    void SelectNextPreset() override {}
    Core::IEventProvider& GetPresetChangedEvent() override { return changed; }
    // The path is copied into a string, so newPath must not be null. No change event is fired; a
    // test that needs one fires it through changed.
    void SetCurrentPresetFilePath(const char* newPath) override { path = newPath; }
    bool SavePreset(const char*, const char*) override { return true; }
    // Neither the name nor the path changes by itself on a load. A test that wants them to follow
    // sets them in onLoad.
    bool LoadPresetFile(const char* file, const char* context) override
    {
        // Writes the file and the context as one entry, such as "a.preset|ctx". A null context
        // becomes "(null)", which keeps it apart from an empty one.
        loads.emplace_back(std::string(file) + "|" + (context != nullptr ? context : "(null)"));
        // The entry is already in loads when the action runs, so the action can look at it. An
        // empty function would throw if called, hence the check.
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
    // Public so that the test can fire it as a real manager would after a change of preset.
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
    // Both directions succeed without writing or reading anything, so the model adds no data to a
    // saved state.
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    bool IsEnabled() const override { return true; }
    Core::IEventProvider& GetEnabledChangedEvent() override { return enabledEvent; }
    void SetEnabled(bool) override {}
    // The six model getters answer null, so an editor connected to this model has to work without
    // a shared, global or instance model.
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

    // Two separate providers, so a test can fire one kind of change and check that the other's
    // listeners stay quiet.
    Core::CEventProvider stateChanged;
    Core::CEventProvider otherChanges;

private:
    Core::CEventProvider enabledEvent;
};

// The factories of one test's action types: what was made and deleted, in order, as
// "made <type> <n>" and "deleted <type> <n>".
struct CSkinGUIActionTypeLog
{
    // One sequence for the factories of every type in the test, so the order between types can be
    // checked as well as the order within one.
    std::vector<std::string> events;
    int made = 0;
};

// Records its own lifetime in the log, which lets a test check when factories are cloned and
// whether each one made is deleted again.
class CSkinGUITestActionFactory final : public AppEngine::CBaseCustomActionFactory
{
public:
    // The capture and the notification are kept as plain pointers and not deleted here, so they
    // stay the caller's.
    CSkinGUITestActionFactory(CSkinGUIActionTypeLog& log, std::string type, Core::ICapture* capture,
                              Core::ICommand* changeNotification)
        : log(log), type(std::move(type)), number(++log.made), capture(capture),
          changeNotification(changeNotification)
    {
        // The parameter of the same name has been moved from by now, so the text must come from
        // the member. The first factory of a log writes "made <type> 1".
        log.events.push_back("made " + this->type + " " + std::to_string(number));
    }
    ~CSkinGUITestActionFactory() override
    {
        log.events.push_back("deleted " + type + " " + std::to_string(number));
    }
    // Goes through the constructor and not a copy, so the clone takes the next number and logs its
    // own line: a clone of number 1 is number 2. The caller owns the result.
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CSkinGUITestActionFactory(log, type, capture, changeNotification);
    }
    // Makes no action. The factory serves to follow registration and deletion, and code that asks
    // it for an action gets null.
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override
    {
        return nullptr;
    }

    // The destructor writes to the log, so the log must outlive every factory and clone that
    // refers to it.
    CSkinGUIActionTypeLog& log;
    const std::string type;
    // Counted per log and not per type, so a number names one factory across all types of the
    // test.
    const int number;
    Core::ICapture* const capture;
    Core::ICommand* const changeNotification;
};

// A persistent value of the skin's own that drives the plug-in's second parameter.
inline constexpr char kSkinGUIDefaultSkin[] =
    "<SKIN width='120' height='80'><MODEL><PARAM id='gain' max='10' persistent='true'/>"
    "<PARAM_LINK from='gain' to='dsp.input1'/></MODEL></SKIN>";


// A plug-in's preset state of one number, as presets and the clipboard carry it.
class CSkinGUITestPresetState final : public Serialization::ISerializable
{
public:
    // Writes the number under the same name DeSerialize reads, so a state written here can be read
    // back by a second object.
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("gain", gain);
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // Passes on the stream's answer, so a stream that cannot deliver the value makes the whole
        // load fail.
        return stream.ReadInt32("gain", gain);
    }
    int32_t gain = 0;
};

// Stands in for any command or listener whose calls a test wants to count.
class CSkinGUICounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// One plug-in's objects, in a data folder of its own.
struct CSkinGUIPlugin
{
    // The connections point at the members of this same object, so it has to stay where it was
    // built. MakePlugin therefore creates it on the heap and hands out the pointer.
    explicit CSkinGUIPlugin(const std::string& root)
        : paths(MakeSkinTestInstallation(root)), settings(paths)
    {
        connections.dataPaths = &paths;
        connections.defaultSettings = &settings;
        connections.inputParameters = &params;
        connections.presetsManager = &presets;
        connections.historyManager = &history;
        connections.pluginModel = &model;
    }

    // Declared before settings because members are built in this order and the settings are
    // constructed from the paths.
    CSkinTestPaths paths;
    CAudioPluginDefaultSettings settings;
    CSkinGUITestParams params{4};
    CSkinGUITestPresets presets;
    CSkinGUITestHistory history;
    CSkinGUITestPluginModel model;
    CGUIConnections connections;
};

// A fresh headless desktop with a host window, message boxes recorded and answered, and one
// plug-in connected to nothing yet.
class CSkinGUIFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The headless desktop is shared by the whole process, so windows or responders of an
        // earlier test must go before this one sets up its own.
        Platform::Headless::Reset();
        Platform::Headless::CDialogResponder responder;
        // Answers the box at once instead of waiting for a click, and records it as "caption:
        // text" for the test to compare.
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return 1;
        };
        Platform::Headless::SetDialogResponder(responder);
        root = (std::filesystem::temp_directory_path() /
                ("skin-gui-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        std::filesystem::remove_all(root);
        // Made but not connected: the test passes its connections to the editor when it is ready,
        // and may rewrite the skin file first.
        plugin = MakePlugin("first");
        host.SetSize({400, 300});
        ASSERT_TRUE(host.Create(Platform::kNoWindow));
        // Counts the editor's requests for another size. The listener is taken off again in
        // TearDown.
        gui.GetResizeRequestEvent()->AddListener(resizes);
    }
    void TearDown() override
    {
        gui.GetResizeRequestEvent()->RemoveListener(resizes);
        // Detaches the editor while the plug-in's objects still exist, and before its host window
        // and files are removed.
        gui.SetConnections(nullptr);
        host.Destroy();
        Platform::Headless::Reset();
        std::filesystem::remove_all(root);
    }

    // A plug-in whose installation under root/name has the default skin.
    std::unique_ptr<CSkinGUIPlugin> MakePlugin(const std::string& name)
    {
        // The name becomes a folder below the root, so a second plug-in under another name has its
        // own skins and does not overwrite the first one's.
        auto made = std::make_unique<CSkinGUIPlugin>(root + "/" + name);
        WriteFile(made->paths.defaultSkin, kSkinGUIDefaultSkin);
        return made;
    }
    static void WriteFile(const std::string& path, const std::string& text)
    {
        // Creates the parents first, since the stream would not. An existing file is replaced,
        // which lets a test change a skin between two loads.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    // Follows the editor's widget to the skin it holds now. The pointer is not checked, so call
    // this when the skin data has a model.
    AppEngine::ISkinModel& Model()
    {
        return *gui.GetGUISkinWidget().GetSkinData().GetSkinModel();
    }
    // Looks in the skin's own model and not in the plug-in's parameters: "gain" of the default
    // skin is found here. It needs a model just as Model does.
    AppEngine::ISkinModel::Param* FindParam(const char* id)
    {
        return Model().GetObjects().GetTypedObject<AppEngine::ISkinModel::Param>(id, false);
    }
    // Asks the model factory inside the editor's widget, where a test can see whether an action
    // type is registered at the moment.
    AppEngine::CCustomActionType* FindType(const char* type)
    {
        return gui.GetGUISkinWidget().GetUIFactory().GetHandler().GetModelFactory().FindActionType(
            type);
    }
    // The messages posted while opening are handled before this returns, so the test sees the
    // settled window. The answer is the one Open gave, whatever the pump did.
    bool OpenInHost()
    {
        const bool isOpen = gui.Open(host.GetNativeHandle());
        Platform::Headless::Pump();
        return isOpen;
    }

    std::string root;
    std::vector<std::string> boxes;
    std::unique_ptr<CSkinGUIPlugin> plugin;
    CSkinGUIHostWindow host;
    CSkinGUICounter resizes;
    // Declared last and so destroyed first, while the counter, the host window and the plug-in it
    // was used with still exist.
    CAudioPluginSkinGUI gui;
};

} // namespace Mirren::Audio::Plugin::Testing
