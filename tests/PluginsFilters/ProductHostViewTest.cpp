// What a host reads of the product's parameters once the editor has changed them. A factory
// preset, a user preset from the editor's list and a reverted preset ask the host to read every
// value again before the editor's command returns, and the host then reads what the mixer plays,
// the gain and mute a musician set on IN1 among them; none of them reaches the host as an edit
// of the user's. An undo and a redo step tell the host, as edits, of the values they change and
// of no other. A port typed into its box reaches the host as one
// edit, and the same port typed again as none. Values the host sets itself, through the
// controller or a block's parameter changes, never come back to it as edits, and an Undo after
// them, of a move or of a preset's load, takes back only the musician's own step.
#include "tests/PluginsFilters/ProductInHost.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ParamValueText.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "Platform/Mouse.h"

#include "tests/MirrenExt/VST3Plugin/HostParamView.h"
#include "tests/Support/TranslatedKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using MirrenExt::VST3Plugin::Testing::CHostView;
using MirrenExt::VST3Plugin::Testing::FindMisreadValues;
using Testing::CDefaultSkinEditor;

// IN1's gain and mute, and bus 1's send PORT, among the plug-in's parameters.
constexpr Steinberg::Vst::ParamID kInputGain = 14;
constexpr Steinberg::Vst::ParamID kInputMute = 15;
constexpr Steinberg::Vst::ParamID kSendPort = 131;
// The Network page's tab and bus 1's send PORT on it.
constexpr int kNetworkTabX = 225;
constexpr int kTabsY = 63;
constexpr int kSendPortX = 391;
constexpr int kSendPortY = 155;

// The product with its editor open in a host that records what it is told, processing started.
class ProductHostViewTest : public Testing::CProductInHostTestBase
{
protected:
    // A control of the skin moved by the user: a gesture on the skin's value of the parameter.
    static void Move(CDefaultSkinEditor& editor, Steinberg::Vst::ParamID id, double value)
    {
        const std::string name = "dsp.input" + std::to_string(id);
        auto* const param =
            editor.GetEditor()
                .GetGUISkinWidget()
                .GetSkinData()
                .GetSkinModel()
                ->GetObjects()
                .GetTypedObject<Mirren::AppEngine::ISkinModel::Param>(name.c_str(), false);
        ASSERT_NE(param, nullptr) << name;
        param->BeginCapture();
        param->SetValue(value);
        param->EndCapture();
        CDefaultSkinEditor::Refresh();
    }
    static MirrenExt::VST3Plugin::CVST3ParamAdapter& Adapter(CDefaultSkinEditor& editor,
                                                             Steinberg::Vst::ParamID id)
    {
        return editor.GetPlug().GetController().GetInputAdapters().GetAdapter(static_cast<int>(id));
    }
    // The plain value of the parameter that text stands for.
    static double Plain(CDefaultSkinEditor& editor, Steinberg::Vst::ParamID id, const char* text)
    {
        double plain = 0.0;
        EXPECT_TRUE(Mirren::DataModel::Objects::ReadParamValueFromText(
            Adapter(editor, id).GetInfo(), text, &plain))
            << text;
        return plain;
    }
    // The processor's tick on its own thread, then the main thread's queue, as a host's loop.
    static void RunHostLoop(CDefaultSkinEditor& editor) { Testing::RunHostLoop(editor.GetPlug()); }
    // The calls the host got that are edits (begin, perform, end).
    static std::vector<std::string> Edits(const std::vector<std::string>& calls)
    {
        std::vector<std::string> edits;
        for (const std::string& call : calls)
            if (call.rfind("restart", 0) != 0)
                edits.push_back(call);
        return edits;
    }

    // IN1's fader on the Inputs page dragged by the musician to that height; its new gain.
    double DragTheFader(int toY)
    {
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        CDefaultSkinEditor::DragFromTo(60, 430, 60, toY);
        RunHostLoop(*editor);
        return Adapter(*editor, kInputGain).GetValue();
    }
    // The editor's Undo or Redo as its menu and buttons run it, then the host's loop.
    void RunEditorAction(const char* name)
    {
        Mirren::DataModel::Objects::IConstAction* action =
            editor->GetEditor().GetEditorActions()->FindAction(name);
        ASSERT_NE(action, nullptr) << name;
        action->Execute();
        CDefaultSkinEditor::Refresh();
        RunHostLoop(*editor);
    }
    // IN1's gain and mute set by the host, as its own control does (through the controller), as
    // its automation does (a block's parameter changes), or both, then its loop.
    enum class EHostRoad
    {
        Controller,
        Block,
        Both
    };
    void HostSets(EHostRoad road, double gain, double mute)
    {
        Mirren::Audio::VST3Boundary::CParameterChanges changes(2, 1);
        MirrenExt::VST3Plugin::CVST3Controller& controller = editor->GetPlug().GetController();
        const double normalizedGain = controller.plainParamToNormalized(kInputGain, gain);
        const double normalizedMute = controller.plainParamToNormalized(kInputMute, mute);
        if (road == EHostRoad::Block)
        {
            changes.Add(kInputGain, 0, normalizedGain);
            changes.Add(kInputMute, 0, normalizedMute);
            host->values[kInputGain] = normalizedGain;
            host->values[kInputMute] = normalizedMute;
        }
        else
        {
            host->Edit(kInputGain, normalizedGain, changes);
            host->Edit(kInputMute, normalizedMute, changes);
        }
        if (road != EHostRoad::Controller)
        {
            Steinberg::Vst::ProcessData data{};
            data.processMode = Steinberg::Vst::kRealtime;
            data.symbolicSampleSize = Steinberg::Vst::kSample32;
            data.numSamples = CDefaultSkinEditor::kBlockSamples;
            data.inputParameterChanges = &changes;
            ASSERT_EQ(editor->GetPlug().process(data), Steinberg::kResultOk);
        }
        CDefaultSkinEditor::Refresh();
        RunHostLoop(*editor);
        ASSERT_EQ(Adapter(*editor, kInputGain).GetValue(), gain);
        ASSERT_EQ(Adapter(*editor, kInputMute).GetValue(), mute);
    }
    // One begin, perform and end on IN1's gain: what the host hears of a step that changes it.
    static std::vector<std::string> GainEdit()
    {
        const std::string id = std::to_string(kInputGain);
        return {"begin " + id, "perform " + id, "end " + id};
    }
};

TEST_F(ProductHostViewTest, WhatTheEditorReplacesTheHostReadsBackBeforeTheCommandReturns)
{
    MirrenExt::VST3Plugin::CVST3Plug& plug = editor->GetPlug();
    MirrenExt::VST3Plugin::CVST3Controller& controller = plug.GetController();
    Mirren::Audio::Plugin::CAudioPluginSkinGUI& gui = editor->GetEditor();
    // The musician's IN1: -31.2 dB, muted, kept as a user preset.
    const double musiciansGain = Plain(*editor, kInputGain, "-31.2");
    Move(*editor, kInputGain, musiciansGain);
    Move(*editor, kInputMute, 1.0);
    gui.RecordHistoryStep();
    ASSERT_EQ(Adapter(*editor, kInputGain).GetValue(), musiciansGain);
    ASSERT_EQ(Adapter(*editor, kInputMute).GetValue(), 1.0);
    const std::string userFolder =
        plug.GetStaticSettings().GetFilePaths().GetUserPresetsFolderPath();
    std::filesystem::create_directories(userFolder);
    const std::string quiet = userFolder + "/Quiet IN1.preset";
    ASSERT_TRUE(plug.GetPresets().SavePreset(quiet.c_str(), Mirren::Audio::Plugin::kContextPreset));
    ASSERT_EQ(plug.GetPresets().GetUserPresets().GetCount(), 1);
    ASSERT_EQ(FindMisreadValues(*host, controller), "");
    static_cast<void>(host->Take());

    const std::string factory =
        (std::filesystem::path(CORVEX_PRODUCT_BUNDLE) / "Contents" / "Resources" / "Presets" /
         "One Computer" / "Mix of Four Tracks.preset")
            .string();
    const double factoryGain = Plain(*editor, kInputGain, "0");
    const struct
    {
        const char* name;
        std::function<void()> run;
        double gain;
        double mute;
    } kSteps[] = {
        {"a factory preset",
         [&]
         {
             ASSERT_TRUE(gui.LoadPresetFile(factory.c_str(), "Preset"));
             CDefaultSkinEditor::Refresh();
             gui.RecordHistoryStep();
         },
         factoryGain, 0.0},
        {"a user preset from the editor's list",
         [&]
         {
             gui.LoadPresetItem(&plug.GetPresets().GetUserPresets().GetAt(0));
             CDefaultSkinEditor::Refresh();
         },
         musiciansGain, 1.0},
        {"revert after a move",
         [&]
         {
             Move(*editor, kInputGain, factoryGain);
             static_cast<void>(host->Take());
             gui.SetCurrentPresetAbsolutePath(quiet.c_str());
             gui.RevertCurrentPreset();
             CDefaultSkinEditor::Refresh();
         },
         musiciansGain, 1.0},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.name);
        step.run();
        ASSERT_EQ(Adapter(*editor, kInputGain).GetValue(), step.gain);
        ASSERT_EQ(Adapter(*editor, kInputMute).GetValue(), step.mute);
        // Without the processor's tick: the host heard of it before the command returned.
        EXPECT_EQ(host->Take(), (std::vector<std::string>{"restart 4"}));
        EXPECT_EQ(FindMisreadValues(*host, controller), "");
    }
    EXPECT_TRUE(host->isOnMainThreadOnly);
}

// The musician sets IN1's gain and mute, one step of the history; Undo and then Redo each tell
// the host, before the command returns, of exactly the parameters whose values they change (IN1's
// gain and mute among them), each as one begin, perform and end, and ask it to read no other:
// a host that is asked to read every value again takes all of the thousands for changed.
TEST_F(ProductHostViewTest, AnUndoOrRedoTellsTheHostOfTheValuesItChangesAndOfNoOther)
{
    MirrenExt::VST3Plugin::CVST3Controller& controller = editor->GetPlug().GetController();
    Mirren::Audio::Plugin::CAudioPluginSkinGUI& gui = editor->GetEditor();
    gui.RecordHistoryStep();
    Move(*editor, kInputGain, Plain(*editor, kInputGain, "-31.2"));
    Move(*editor, kInputMute, 1.0);
    gui.RecordHistoryStep();
    static_cast<void>(host->Take());
    // The controller's values of every parameter the host knows.
    const auto readAll = [&]
    {
        std::vector<double> read;
        for (Steinberg::int32 id = 0; id < controller.getParameterCount(); ++id)
            read.push_back(controller.getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id)));
        return read;
    };
    for (const char* name : {"Undo", "Redo"})
    {
        SCOPED_TRACE(name);
        const std::vector<double> before = readAll();
        Mirren::DataModel::Objects::IConstAction* action = gui.GetEditorActions()->FindAction(name);
        ASSERT_NE(action, nullptr);
        action->Execute();
        CDefaultSkinEditor::Refresh();
        const std::vector<double> after = readAll();
        std::vector<std::string> changed;
        for (size_t id = 0; id < after.size(); ++id)
            if (after[id] != before[id])
                for (const char* call : {"begin ", "perform ", "end "})
                    changed.push_back(call + std::to_string(id));
        for (const Steinberg::Vst::ParamID id : {kInputGain, kInputMute})
            EXPECT_NE(std::find(changed.begin(), changed.end(), "perform " + std::to_string(id)),
                      changed.end())
                << id;
        EXPECT_LT(changed.size(), 3u * 10u);
        std::vector<std::string> calls = host->Take();
        // Each parameter's own begin, perform and end, whatever the order between parameters.
        std::stable_sort(calls.begin(), calls.end(),
                         [](const std::string& a, const std::string& b)
                         {
                             return std::stoi(a.substr(a.find(' ') + 1)) <
                                    std::stoi(b.substr(b.find(' ') + 1));
                         });
        EXPECT_EQ(calls, changed);
        EXPECT_EQ(FindMisreadValues(*host, controller), "");
    }
    EXPECT_EQ(Adapter(*editor, kInputMute).GetValue(), 1.0);
    EXPECT_TRUE(host->isOnMainThreadOnly);
}

TEST_F(ProductHostViewTest, ATypedPortIsOneEditAndThePortTypedAgainNone)
{
    MirrenExt::VST3Plugin::CVST3Controller& controller = editor->GetPlug().GetController();
    CDefaultSkinEditor::ClickAt(kNetworkTabX, kTabsY);
    static_cast<void>(host->Take());
    const std::vector<std::string> oneEdit = {"begin " + std::to_string(kSendPort),
                                              "perform " + std::to_string(kSendPort),
                                              "end " + std::to_string(kSendPort)};
    const struct
    {
        const char* name;
        std::vector<std::string> calls;
    } kTypings[] = {{"a new port", oneEdit}, {"the same port again", {}}};
    for (const auto& typing : kTypings)
    {
        SCOPED_TRACE(typing.name);
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        CDefaultSkinEditor::ClickAt(kSendPortX, kSendPortY);
        Corvex::Testing::TypeTranslated("9123");
        Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
        CDefaultSkinEditor::Refresh();
        RunHostLoop(*editor);
        EXPECT_EQ(Adapter(*editor, kSendPort).GetValue(), 9123.0);
        EXPECT_EQ(host->Take(), typing.calls);
        EXPECT_EQ(FindMisreadValues(*host, controller), "");
    }
}

TEST_F(ProductHostViewTest, ValuesTheHostSetsNeverComeBackToItAsEdits)
{
    MirrenExt::VST3Plugin::CVST3Plug& plug = editor->GetPlug();
    MirrenExt::VST3Plugin::CVST3Controller& controller = plug.GetController();
    // The gain through the controller, as the host's own control sets it; the mute and the
    // port through a block, as its automation does.
    Mirren::Audio::VST3Boundary::CParameterChanges controlOnly(1, 1);
    host->Edit(kInputGain, 0.3, controlOnly);
    Mirren::Audio::VST3Boundary::CParameterChanges changes(2, 1);
    changes.Add(kInputMute, 0, 1.0);
    changes.Add(kSendPort, 0, 9123.0 / 65535.0);
    host->values[kInputMute] = 1.0;
    host->values[kSendPort] = 9123.0 / 65535.0;
    Steinberg::Vst::ProcessData data{};
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = 256;
    data.inputParameterChanges = &changes;
    ASSERT_EQ(plug.process(data), Steinberg::kResultOk);
    CDefaultSkinEditor::Refresh();
    RunHostLoop(*editor);
    CDefaultSkinEditor::Refresh();
    EXPECT_EQ(Adapter(*editor, kInputMute).GetValue(), 1.0);
    EXPECT_EQ(Adapter(*editor, kSendPort).GetValue(), 9123.0);
    EXPECT_EQ(Edits(host->Take()), std::vector<std::string>{});
    EXPECT_EQ(FindMisreadValues(*host, controller), "");
}

// The musician drags IN1's fader, the host then sets IN1's gain to -40.0 dB and turns its mute
// over (by each road a host takes), and the musician drags the fader again: Undo gives the
// host's -40.0 dB back, the mute stays as the host set it, and the host hears of the gain alone;
// Redo gives the second drag's gain again. A second Undo takes back the first drag, the mute
// still as the host set it. As built before, Undo went back to the first drag's gain and the
// mute with it, where the history last stood.
TEST_F(ProductHostViewTest, UndoAfterTheHostsChangeTakesBackOnlyTheMusiciansStep)
{
    MirrenExt::VST3Plugin::CVST3Controller& controller = editor->GetPlug().GetController();
    const double hosts = Plain(*editor, kInputGain, "-40.0");
    const struct
    {
        const char* name;
        EHostRoad road;
    } kRoads[] = {
        {"the host's own control", EHostRoad::Controller},
        {"the host's automation", EHostRoad::Block},
        {"both", EHostRoad::Both},
    };
    for (const auto& road : kRoads)
    {
        SCOPED_TRACE(road.name);
        const double before = Adapter(*editor, kInputGain).GetValue();
        ASSERT_NE(DragTheFader(470), before);
        const double mute = 1.0 - Adapter(*editor, kInputMute).GetValue();
        HostSets(road.road, hosts, mute);
        const double nudged = DragTheFader(500);
        ASSERT_NE(nudged, hosts);
        static_cast<void>(host->Take());

        RunEditorAction("Undo");
        EXPECT_EQ(Adapter(*editor, kInputGain).GetValue(), hosts);
        EXPECT_EQ(Adapter(*editor, kInputMute).GetValue(), mute);
        EXPECT_EQ(Edits(host->Take()), GainEdit());
        EXPECT_EQ(FindMisreadValues(*host, controller), "");

        RunEditorAction("Redo");
        EXPECT_EQ(Adapter(*editor, kInputGain).GetValue(), nudged);
        EXPECT_EQ(Adapter(*editor, kInputMute).GetValue(), mute);
        EXPECT_EQ(Edits(host->Take()), GainEdit());

        RunEditorAction("Undo");
        RunEditorAction("Undo");
        EXPECT_EQ(Adapter(*editor, kInputGain).GetValue(), before);
        EXPECT_EQ(Adapter(*editor, kInputMute).GetValue(), mute);
        EXPECT_EQ(FindMisreadValues(*host, controller), "");
    }
    EXPECT_TRUE(host->isOnMainThreadOnly);
}

// The musician drags IN1's fader, the host sets IN1's gain to -40.0 dB and mutes IN1, and the
// musician loads a factory preset: Undo gives back the state with the host's values, and a
// second Undo takes back the musician's drag, IN1 staying muted, with nothing left to undo: the
// host's change made no step of its own. Redo gives the host's values, then the preset. As built
// before, the host's change was a step, and the second Undo unmuted IN1 at the drag's gain.
TEST_F(ProductHostViewTest, UndoOfAPresetLoadAfterTheHostsChangeKeepsTheHostsValues)
{
    MirrenExt::VST3Plugin::CVST3Controller& controller = editor->GetPlug().GetController();
    Mirren::Audio::Plugin::CAudioPluginSkinGUI& gui = editor->GetEditor();
    Mirren::Serialization::IHistoryManager* const history = editor->GetHistory();
    ASSERT_NE(history, nullptr);
    const std::string factory =
        (std::filesystem::path(CORVEX_PRODUCT_BUNDLE) / "Contents" / "Resources" / "Presets" /
         "One Computer" / "Mix of Four Tracks.preset")
            .string();
    const double initialGain = Adapter(*editor, kInputGain).GetValue();
    const double hosts = Plain(*editor, kInputGain, "-40.0");
    ASSERT_NE(DragTheFader(470), initialGain);
    HostSets(EHostRoad::Both, hosts, 1.0);

    ASSERT_TRUE(gui.LoadPresetFile(factory.c_str(), "Preset"));
    CDefaultSkinEditor::Refresh();
    const double presets = Adapter(*editor, kInputGain).GetValue();
    ASSERT_NE(presets, hosts);
    ASSERT_EQ(Adapter(*editor, kInputMute).GetValue(), 0.0);
    static_cast<void>(host->Take());

    const struct
    {
        const char* action;
        double gain;
        double mute;
        bool canUndo;
    } kSteps[] = {
        {"Undo", hosts, 1.0, true},
        {"Undo", initialGain, 1.0, false},
        {"Redo", hosts, 1.0, true},
        {"Redo", presets, 0.0, true},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(testing::Message() << step.action << " to " << step.gain);
        RunEditorAction(step.action);
        EXPECT_EQ(Adapter(*editor, kInputGain).GetValue(), step.gain);
        EXPECT_EQ(Adapter(*editor, kInputMute).GetValue(), step.mute);
        EXPECT_EQ(history->CanUndo(), step.canUndo);
        EXPECT_EQ(FindMisreadValues(*host, controller), "");
    }
    EXPECT_TRUE(host->isOnMainThreadOnly);
}

} // namespace
} // namespace PluginsFilters
