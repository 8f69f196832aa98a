// The load action over Debian's dragonfly reverb in a VST2 slot value: the slot shows the
// plug-in's own name, follows its parameters, and for a module that is gone shows the missing
// name and the box that names the module's path.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include "Platform/Dpi.h"
#include "Platform/Menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace Mirren::Audio::VSTHost
{
namespace
{

// Puts VST2 property values into a slot action inside a headless skin and reads back what the user
// would see. The fixture binds the action to capture objects by id; a test then loads or
// deserializes a value, hands it over with SetSlotValue and triggers commands on the action.
// Menus, file dialogs and message boxes are answered by lambdas installed through
// Platform::Headless, which also record the requests. Tests that need the real module skip when it
// cannot be read.
constexpr const char* kSlotReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

class VSTSlotActionTest : public testing::Test
{
protected:
    // Maps the action's attribute names to the ids of objects in the skin. The ids must match
    // those the members below register, or the action would have nothing to write its results to.
    std::unique_ptr<PluginHost::CLoadAudioPluginAction> MakeAction()
    {
        return skin.MakeAction({{"plugin_property_id", "slot"},
                                {"plugin_name_string_id", "name"},
                                {"plugin_error_param_id", "error"},
                                {"plugin_loaded_param_id", "loaded"}});
    }

    // Must stay the first member: the initialisers of the pointers below call into it, and members
    // are built in order of declaration.
    PluginHost::SlotTesting::CSlotSkin skin;
    DataModel::Objects::CCaptureString* name = skin.AddString("name");
    DataModel::Objects::CCaptureParam* error = skin.AddParam("error", 0.0);
    // Starts at 0, as error does, so a 1 read later must have been written after the fixture was
    // built.
    DataModel::Objects::CCaptureParam* loaded = skin.AddParam("loaded", 0.0);
};

TEST_F(VSTSlotActionTest, TheReverbLoadsIntoTheSlotAndItsGesturesReachTheGUI)
{
    if (::access(kSlotReverbPath, R_OK) != 0)
        GTEST_SKIP() << kSlotReverbPath << " is not installed (dragonfly-reverb-vst)";
    auto action = MakeAction();
    CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginFromPath(kSlotReverbPath, 0));
    Core::CCharString pluginName;
    // The expected name is read from the value, so the test does not depend on the wording of the
    // installed plug-in.
    value.GetPluginName(pluginName);
    ASSERT_FALSE(pluginName.IsEmpty());

    action->SetSlotValue(value);
    EXPECT_TRUE(action->IsLoaded());
    EXPECT_EQ(std::string(name->GetValue()), pluginName.c_str());
    EXPECT_EQ(loaded->GetValue(), 1.0);
    EXPECT_EQ(error->GetValue(), 0.0);

    // The gesture is made on the plug-in the value refers to, and the counts below expect the
    // action to notice it there.
    Plugin::IAudioProcessor* const processor = value.GetPluginReference()->GetAudioProcessor();
    ASSERT_NE(processor, nullptr);
    ASSERT_NE(processor->GetParameters(), nullptr);
    ASSERT_GT(processor->GetParameters()->GetCount(), 0);
    auto& parameter = processor->GetParameters()->GetAt(0);
    // Picks a target at least 0.25 away from the present value, so the edit is a real change: 0.6
    // goes to 0.25, and 0.3 or 0.5 goes to 0.75.
    const double next = parameter.GetValue() > 0.5 ? 0.25 : 0.75;
    // The edit comes from a thread other than the test's own, as a plug-in may report one, with
    // the change bracketed by BeginCapture and EndCapture.
    std::thread host(
        [&]
        {
            parameter.BeginCapture();
            parameter.SetValue(next);
            parameter.EndCapture();
        });
    // Joining first makes sure the whole gesture is finished before the clock moves, so the counts
    // do not depend on thread timing.
    host.join();
    // The headless clock does not wait for real time: moving it by one hosted tick gives the
    // action its chance to pick up the gesture.
    skin.harness.AdvanceClock(PluginHost::CLoadAudioPluginAction::kHostedTickMs);
    EXPECT_EQ(skin.change.runs, 2) << "the change, then the gesture's commit";
    // Although the edit was made on another thread, no run may be counted as foreign.
    EXPECT_EQ(skin.change.foreignRuns, 0);
}

TEST_F(VSTSlotActionTest, AModuleThatIsGoneShowsMissingAndItsPathInTheBox)
{
    auto action = MakeAction();
    // The process id keeps the name apart from other runs, and nothing creates the folder, so the
    // load has to fail.
    const std::string gone = "/tmp/h168-gone-" + std::to_string(::getpid()) + "/Gone.so";
    CVSTPluginPropertyValue value;
    // A failed load still leaves a usable value: it keeps the path and a name, which the box below
    // quotes.
    ASSERT_FALSE(value.LoadPluginFromPath(gone.c_str(), 0));
    action->SetSlotValue(value);
    EXPECT_FALSE(action->IsLoaded());
    EXPECT_EQ(std::string(name->GetValue()), "Plug-In Missing!");
    EXPECT_EQ(error->GetValue(), 1.0);

    action->ShowLoadError();
    // One box in total, so SetSlotValue alone raised none and the message waits for ShowLoadError.
    ASSERT_EQ(skin.boxes.size(), 1U);
    Core::CCharString pluginName;
    value.GetPluginName(pluginName);
    EXPECT_EQ(skin.boxes[0].caption, std::string("Error Loading ") + pluginName.c_str());
    EXPECT_EQ(skin.boxes[0].text,
              "Could not load the following plug-in:\n" +
                  std::string(value.GetRecordedPath().c_str()) +
                  "\n\nPlease check that your VST plug-in is properly installed and 64-bit "
                  "Intel compatible.\n\nYou may also want to verify your VST plug-ins "
                  "directory in the preferences.");
    // The text above is built from the recorded path, so an empty path would match as well. This
    // check shows that the module's name really is in it.
    EXPECT_NE(skin.boxes[0].text.find("Gone"), std::string::npos);
}

// "Auto Scale Plugin Window" is offered only while the GUI thread is DPI-aware; choosing it puts a
// value rebuilt from the slot's state, with its own plug-in and the flag set, into the slot.
TEST_F(VSTSlotActionTest, AutoScaleIsOfferedWhenDPIAwareAndRebuildsTheValue)
{
    if (::access(kSlotReverbPath, R_OK) != 0)
        GTEST_SKIP() << kSlotReverbPath << " is not installed (dragonfly-reverb-vst)";
    auto action = MakeAction();
    CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginFromPath(kSlotReverbPath, 0));
    action->SetSlotValue(value);
    ASSERT_TRUE(action->IsLoaded());
    // Tells whether the menu offers the item and, if it does, also chooses it. The call that
    // returns true therefore carries out the command, while the one that returns false leaves the
    // slot as it was.
    const auto menuHas = [&](const std::vector<std::string>& labels)
    {
        bool found = false;
        Platform::Headless::SetMenuChooser(
            [&](const Platform::CMenuRequest& request)
            {
                // An empty choice means the labels were not found, and returning it picks nothing.
                const Platform::MenuChoice choice =
                    Platform::Headless::FindMenuChoice(request.items, labels);
                found = !choice.empty();
                return choice;
            });
        action->Execute();
        // The chooser refers to the locals found and labels, so it is taken out before they go out
        // of scope.
        Platform::Headless::SetMenuChooser({});
        return found;
    };
    EXPECT_FALSE(menuHas({"Auto Scale Plugin Window"})) << "DPI-unaware: absent";

    const Platform::DpiAwarenessContext previous =
        Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    EXPECT_TRUE(menuHas({"Auto Scale Plugin Window"}));
    // The awareness belongs to the thread, so it is put back before the assertions, which could
    // otherwise leave the test early with it still changed.
    Platform::SetThreadDpiAwarenessContext(previous);
    // GetInterface is asked by id and its result is cast, so the id and the target type have to
    // belong together.
    const auto* const scaling = static_cast<const PluginHost::IPluginEditorScaling*>(
        skin.slot->GetValue().GetInterface(PluginHost::IPluginEditorScaling::kInterfaceId));
    ASSERT_NE(scaling, nullptr);
    EXPECT_TRUE(scaling->GetAutoScaleEditor());
    EXPECT_TRUE(action->IsLoaded());
    const auto* const held = static_cast<const CVSTPluginPropertyValue*>(
        skin.slot->GetValue().GetInterface(CVSTPluginPropertyValue::kClassId));
    ASSERT_NE(held, nullptr);
    // The original value still holds its plug-in, so a different reference shows that a new one
    // was made and the flag was not just set on the old.
    EXPECT_NE(held->GetPluginReference(), value.GetPluginReference())
        << "the rebuilt value holds a plug-in of its own";
}

// The preset file items of the slot menu: the save dialog proposes the filter's first extension;
// the open dialog then starts at the file saved.
TEST_F(VSTSlotActionTest, PresetFilesAreSavedAndLoadedFromTheLastPath)
{
    if (::access(kSlotReverbPath, R_OK) != 0)
        GTEST_SKIP() << kSlotReverbPath << " is not installed (dragonfly-reverb-vst)";
    // The process id in the folder name keeps parallel runs from sharing files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("h168-presets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string preset = (folder / "Hall.fxp").string();
    auto action = MakeAction();
    CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginFromPath(kSlotReverbPath, 0));
    action->SetSlotValue(value);
    std::vector<Platform::CFileRequest> requests;
    // Just the file dialog responder is filled in. It records each request and gives the same path
    // both times, so the load reads what the save wrote.
    Platform::Headless::SetDialogResponder({{},
                                            [&](const Platform::CFileRequest& request)
                                            {
                                                requests.push_back(request);
                                                Platform::CFileAnswer answer;
                                                answer.path = preset;
                                                return answer;
                                            },
                                            {},
                                            {}});
    // The order matters: saving creates the file and sets the last path, which the open dialog is
    // then expected to propose.
    for (const char* item : {"Save Preset As...", "Load Preset..."})
    {
        Platform::Headless::SetMenuChooser(
            [&](const Platform::CMenuRequest& request) {
                return Platform::Headless::FindMenuChoice(request.items, {"Presets", item});
            });
        action->Execute();
        // The chooser refers to the loop variable item, so it is removed before the next pass
        // installs its own.
        Platform::Headless::SetMenuChooser({});
    }
    // Must hold before the requests are indexed: entry 0 is the save and entry 1 the load.
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_TRUE(requests[0].isSave);
    EXPECT_EQ(requests[0].title, "Save Preset File");
    EXPECT_EQ(requests[0].defaultExtension, "fxp");
    EXPECT_EQ(requests[0].filters,
              (std::vector<std::pair<std::string, std::string>>{{"*.fxp;*.fxb", "*.fxp;*.fxb"}}));
    EXPECT_TRUE(std::filesystem::is_regular_file(preset));
    EXPECT_FALSE(requests[1].isSave);
    EXPECT_EQ(requests[1].title, "Open Preset File");
    EXPECT_EQ(requests[1].fileName, preset) << "the last preset path";
    action.reset();
    std::filesystem::remove_all(folder);
}

// A slot whose module was copied away and is gone: relocation asks for the module until the
// user picks one holding the same plug-in, keeping the custom name; a cancel changes nothing.
TEST_F(VSTSlotActionTest, RelocationAsksAgainAfterAnIncompatibleFileAndKeepsTheName)
{
    if (::access(kSlotReverbPath, R_OK) != 0)
        GTEST_SKIP() << kSlotReverbPath << " is not installed (dragonfly-reverb-vst)";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("h168-relocate-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Works on a private copy of the module, which can be deleted without touching the installed
    // one.
    const std::string copied = (folder / "h168Hall.so").string();
    const std::string text = (folder / "Notes.so").string();
    std::filesystem::copy_file(kSlotReverbPath, copied,
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is offered as a module.
    std::ofstream(text) << "not a module";
    Serialization::CMemDataObject record;
    {
        // The inner scope destroys this value, and its hold on the copied module, before the file
        // is removed. Just the serialized record stays.
        CVSTPluginPropertyValue loadedCopy;
        ASSERT_TRUE(loadedCopy.LoadPluginFromPath(copied.c_str(), 0));
        ASSERT_TRUE(loadedCopy.Serialize(record));
    }
    std::filesystem::remove(copied);
    CVSTPluginPropertyValue missing;
    // Reading the record succeeds even though the module is gone: a missing plug-in is a state of
    // the value, not a read error.
    ASSERT_TRUE(missing.DeSerialize(record));
    ASSERT_FALSE(missing.IsPluginAttached());

    auto* const custom = skin.AddString("custom", "Hall");
    auto action = skin.MakeAction({{"plugin_property_id", "slot"},
                                   {"plugin_name_string_id", "name"},
                                   {"plugin_custom_name_string_id", "custom"}});
    action->SetSlotValue(missing);
    ASSERT_EQ(std::string(name->GetValue()), "Plug-In Missing!");
    // One empty answer stands for one cancelled dialog.
    std::vector<std::string> answers = {""};
    std::vector<Platform::CFileRequest> requests;
    Platform::Headless::SetDialogResponder({[&](const Platform::CMessageBoxRequest& request)
                                            {
                                                skin.boxes.push_back(request);
                                                return 1;
                                            },
                                            [&](const Platform::CFileRequest& request)
                                            {
                                                requests.push_back(request);
                                                Platform::CFileAnswer answer;
                                                // Answers are used up from the front. An empty one
                                                // leaves the path empty, which is a cancel, and so
                                                // does an exhausted list, so repeated asking comes
                                                // to an end.
                                                if (!answers.empty() && !answers.front().empty())
                                                    answer.path = answers.front();
                                                if (!answers.empty())
                                                    answers.erase(answers.begin());
                                                return answer;
                                            },
                                            {},
                                            {}});
    // No dialog opens here, so the empty answer is still there for the next call.
    action->RelocateVST3Plugin();
    EXPECT_TRUE(requests.empty()) << "a VST2 value is not relocated as a VST3 one";
    action->RelocateVSTPlugin();
    EXPECT_FALSE(action->IsLoaded()) << "a cancel changes nothing";
    EXPECT_TRUE(skin.boxes.empty());

    // A single relocation uses both answers: the text file is refused with a box and the dialog
    // comes back, then the real module is accepted.
    answers = {text, kSlotReverbPath};
    action->RelocateVSTPlugin();
    Core::CCharString pluginName;
    missing.GetPluginName(pluginName);
    // One request from the cancelled call and two from this one, so index 1 is the dialog that was
    // answered with the text file.
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[1].title, std::string("Locate ") + pluginName.c_str() + " (64-bit)");
    EXPECT_EQ(requests[1].filters,
              (std::vector<std::pair<std::string, std::string>>{{"VST Plug-In (64-bit)", "*.so"}}));
    ASSERT_EQ(skin.boxes.size(), 1U);
    EXPECT_EQ(skin.boxes[0].caption, "Error Relocating the Plug-In");
    EXPECT_EQ(skin.boxes[0].text, std::string("Could not reload \"") + pluginName.c_str() +
                                      " (64-bit)\" from this file.\n\nPlease select a "
                                      "compatible plug-in.");
    EXPECT_TRUE(action->IsLoaded());
    // While the module was missing the slot showed the missing text despite the custom name; after
    // the relocation the custom name is shown again.
    EXPECT_EQ(std::string(name->GetValue()), "Hall");
    EXPECT_EQ(std::string(custom->GetValue()), "Hall");
    action.reset();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Mirren::Audio::VSTHost
