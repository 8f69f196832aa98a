// The product's presets as a musician loads them, with the default skin in the editor: a preset
// saved after changes, loaded by any road (the PRESETS menu, the arrows, a MIDI program change
// with the editor open, closed or never opened, the next-preset controller, Revert, the host's
// state), shows no changed mark, and the load is one step of Undo: Undo gives back the whole
// changed state before it, the preset's name in the header and its mark included, and Redo the
// preset again.
#include "tests/PluginsFilters/DefaultSkinEditor.h"

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "Platform/Mouse.h"

#include "tests/MirrenExt/VST3Plugin/HostParamView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace ProductPresetLoadTestLocal
{

using Mirren::Audio::VST3Boundary::CParameterChanges;
using Steinberg::Vst::ParamID;
using Testing::CDefaultSkinEditor;

// IN1's fader (the plug-in's parameter 14) on the Inputs page, and a drag that moves it.
constexpr int kFaderParam = 14;
void DragTheFader(int toY)
{
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    CDefaultSkinEditor::DragFromTo(60, 430, 60, toY);
}

// The musician's presets, alone in the user presets folder, which the process's instances
// share: user bank 1, in the order of their names; gone again after the test.
constexpr const char* kSaved = "Receive from Another Computer";
constexpr const char* kOther = "Send to Another Computer";

class CUserPresetsFolder
{
public:
    explicit CUserPresetsFolder(std::filesystem::path folder) : folder(std::move(folder))
    {
        std::filesystem::remove_all(this->folder);
        std::filesystem::create_directories(this->folder);
        const std::filesystem::path shipped = std::filesystem::path(CORVEX_PRODUCT_BUNDLE) /
                                              "Contents" / "Resources" / "Presets" /
                                              "Two Computers";
        for (const char* name : {kSaved, kOther})
        {
            const std::string file = std::string(name) + ".preset";
            std::filesystem::copy_file(shipped / file, this->folder / file);
        }
    }
    CUserPresetsFolder(const CUserPresetsFolder&) = delete;
    CUserPresetsFolder& operator=(const CUserPresetsFolder&) = delete;
    ~CUserPresetsFolder() { std::filesystem::remove_all(folder); }

private:
    std::filesystem::path folder;
};

class ProductPresetLoadTest : public Testing::CDefaultSkinTestBase
{
protected:
    static Mirren::Audio::Plugin::IPreset& UserPreset(CDefaultSkinEditor& editor, int index)
    {
        return editor.GetPlug().GetPresets().GetUserPresets().GetAt(index);
    }
    static std::string CurrentPreset(CDefaultSkinEditor& editor)
    {
        return editor.GetPlug().GetPresets().GetCurrentPresetName().c_str();
    }
    static double Fader(CDefaultSkinEditor& editor)
    {
        return editor.GetPlug().GetController().GetInputAdapters().GetAdapter(kFaderParam).GetValue();
    }
    static bool IsMarked(CDefaultSkinEditor& editor)
    {
        return editor.GetEditor().IsPresetModified();
    }
    // Blocks on the host's audio thread, each with the host's changes (id, normalised value)
    // for the first, their output changes handed on to the edit controller on this thread, which
    // stands for the host's main thread, until done() or for at most ten seconds.
    static void PlayUntil(CDefaultSkinEditor& editor, MirrenExt::VST3Plugin::Testing::CHostView& host,
                          std::vector<std::pair<ParamID, double>> changes,
                          const std::function<bool()>& done)
    {
        const auto start = std::chrono::steady_clock::now();
        do
        {
            CParameterChanges in(std::max(static_cast<int>(changes.size()), 1), 1);
            for (const auto& [id, value] : changes)
                ASSERT_TRUE(in.Add(id, 0, value));
            changes.clear();
            CParameterChanges outputs;
            Steinberg::Vst::ProcessData data{};
            data.processMode = Steinberg::Vst::kRealtime;
            data.symbolicSampleSize = Steinberg::Vst::kSample32;
            data.numSamples = CDefaultSkinEditor::kBlockSamples;
            data.inputParameterChanges = &in;
            data.outputParameterChanges = &outputs;
            Steinberg::tresult result = Steinberg::kResultFalse;
            std::thread audio([&] { result = editor.GetPlug().process(data); });
            audio.join();
            ASSERT_EQ(result, Steinberg::kResultOk);
            host.TakeOutputs(outputs);
            CDefaultSkinEditor::Refresh();
        } while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10));
    }
};

// Each road loads the preset saved after changes over a changed state.
TEST_F(ProductPresetLoadTest, ALoadByAnyRoadIsUnmarkedAndOneUndoStep)
{
    std::optional<CUserPresetsFolder> userPresets;
    // The musician's preset saved after a change of IN1's fader, with the mark it had then.
    double saved = 0.0;
    {
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady() && editor.Open());
        userPresets.emplace(std::filesystem::path(
            editor.GetPlug().GetStaticSettings().GetFilePaths().GetUserPresetsFolderPath()));
        editor.GetPlug().GetPresets().RefreshPresets();
        ASSERT_EQ(editor.GetPlug().GetPresets().GetUserPresets().GetCount(), 2)
            << editor.GetPlug().GetStaticSettings().GetFilePaths().GetUserPresetsFolderPath();
        editor.GetEditor().LoadPresetItem(&UserPreset(editor, 0));
        CDefaultSkinEditor::Refresh();
        ASSERT_EQ(CurrentPreset(editor), kSaved);
        DragTheFader(470);
        ASSERT_TRUE(IsMarked(editor));
        saved = Fader(editor);
        editor.GetEditor().SaveCurrentPreset();
        ASSERT_FALSE(IsMarked(editor));
    }
    enum class EEditor
    {
        Open,
        // Closed before the load and opened again after it.
        Closed,
        // Never opened before the load: the changes come from the host, and the editor opens
        // only to see the result.
        NeverOpened,
    };
    struct CRoad
    {
        const char* name;
        // The preset loaded before the change: the other one, or the saved one.
        bool isFromSaved;
        EEditor editorState;
        std::function<void(CDefaultSkinEditor&, MirrenExt::VST3Plugin::Testing::CHostView&,
                           Steinberg::MemoryStream&)>
            load;
    };
    // What a load replaces and Undo must give back whole.
    struct CLoaded
    {
        double fader;
        std::string presetName;
        std::string headerName;
        bool isMarked;
    };
    const auto whatIsLoaded = [](CDefaultSkinEditor& editor)
    {
        return CLoaded{Fader(editor), CurrentPreset(editor),
                       editor.GetEditor().GetCurrentPresetName().c_str(), IsMarked(editor)};
    };
    const auto controllerOf = [](CDefaultSkinEditor& editor, int number)
    { return static_cast<ParamID>(editor.GetPlug().GetController().GetControllerBaseId() + number); };
    const auto programChange = [&](CDefaultSkinEditor& editor,
                                   MirrenExt::VST3Plugin::Testing::CHostView& host,
                                   Steinberg::MemoryStream&)
    {
        // PRESETS > MIDI Program Change > Channel 1: bank 1, program 0.
        PlayUntil(editor, host,
                  {{controllerOf(editor, 0), 0.0},
                   {controllerOf(editor, 32), 1.0 / 127.0},
                   {static_cast<ParamID>(editor.GetPlug().GetController().GetProgramChangeBaseId()),
                    0.0}},
                  [&] { return CurrentPreset(editor) == kSaved; });
    };
    const CRoad roads[] = {
        {"the PRESETS menu", false, EEditor::Open,
         [](CDefaultSkinEditor& editor, auto&, auto&)
         { editor.GetEditor().LoadPresetItem(&UserPreset(editor, 0)); }},
        {"the next preset's arrow", false, EEditor::Open,
         [](CDefaultSkinEditor& editor, auto&, auto&) { editor.GetEditor().SelectNextPreset(); }},
        {"a program change", false, EEditor::Open, programChange},
        {"a program change, the editor closed", false, EEditor::Closed, programChange},
        {"a program change, the editor never opened", false, EEditor::NeverOpened,
         programChange},
        {"the next preset's controller", false, EEditor::Open,
         [&](CDefaultSkinEditor& editor, MirrenExt::VST3Plugin::Testing::CHostView& host, auto&)
         {
             PlayUntil(editor, host, {{controllerOf(editor, 80), 1.0}},
                       [&] { return CurrentPreset(editor) == kSaved; });
         }},
        {"Revert", true, EEditor::Open,
         [](CDefaultSkinEditor& editor, auto&, auto&)
         { editor.GetEditor().RevertCurrentPreset(); }},
        {"the host's state", false, EEditor::Open,
         [](CDefaultSkinEditor& editor, auto&, Steinberg::MemoryStream& state)
         { ASSERT_TRUE(editor.LoadState(state)); }},
    };
    for (const CRoad& road : roads)
    {
        SCOPED_TRACE(road.name);
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        if (road.editorState != EEditor::NeverOpened)
        {
            ASSERT_TRUE(editor.Open());
        }
        MirrenExt::VST3Plugin::Testing::CHostView host(editor.GetPlug().GetController());
        ASSERT_EQ(editor.GetPlug().GetController().setComponentHandler(&host),
                  Steinberg::kResultOk);
        ASSERT_TRUE(editor.StartProcessing());
        editor.GetPlug().GetPresets().RefreshPresets();
        // The user's presets are the whole list: the next preset after the other one is the
        // saved one, again from the start.
        ASSERT_EQ(editor.GetPlug().GetPresets().GetUserPresets().GetCount(), 2);
        ASSERT_EQ(editor.GetPlug().GetPresets().GetFactoryPresets().GetCount(), 0);
        editor.GetPlug().SetMIDIProgramChangeChannel(1);
        Mirren::Audio::Plugin::IMIDIActionTriggerSetting& next =
            editor.GetPlug().GetMIDIController().GetNextPresetSetting();
        next.SetType(Mirren::Audio::Plugin::kMIDICCTypeCC);
        next.SetChannel(1);
        next.SetNumber(80);
        next.SetMIDIEnabled(true);
        Mirren::Serialization::IHistoryManager* const history = editor.GetHistory();
        ASSERT_NE(history, nullptr);

        // The host's state of the saved preset, then the preset the change starts from.
        ASSERT_TRUE(UserPreset(editor, 0).Load());
        CDefaultSkinEditor::Refresh();
        Steinberg::MemoryStream state;
        ASSERT_TRUE(editor.SaveState(state));
        if (road.editorState == EEditor::NeverOpened)
        {
            ASSERT_TRUE(UserPreset(editor, road.isFromSaved ? 0 : 1).Load());
        }
        else
        {
            editor.GetEditor().LoadPresetItem(&UserPreset(editor, road.isFromSaved ? 0 : 1));
        }
        CDefaultSkinEditor::Refresh();
        ASSERT_EQ(CurrentPreset(editor) == kSaved, road.isFromSaved);
        ASSERT_FALSE(IsMarked(editor));
        if (road.editorState == EEditor::NeverOpened)
        {
            const double was = Fader(editor);
            PlayUntil(editor, host, {{static_cast<ParamID>(kFaderParam), 0.3}},
                      [&] { return Fader(editor) != was; });
        }
        else
        {
            DragTheFader(500);
            ASSERT_TRUE(IsMarked(editor));
        }
        const CLoaded before = whatIsLoaded(editor);
        ASSERT_NE(before.fader, saved);

        if (road.editorState == EEditor::Closed)
            editor.GetEditor().Close();
        road.load(editor, host, state);
        if (road.editorState == EEditor::Closed)
        {
            ASSERT_TRUE(editor.Reopen());
        }
        if (road.editorState == EEditor::NeverOpened)
        {
            ASSERT_TRUE(editor.Open());
        }
        CDefaultSkinEditor::Refresh();
        const CLoaded loaded = whatIsLoaded(editor);
        EXPECT_EQ(loaded.presetName, kSaved);
        EXPECT_EQ(loaded.headerName, kSaved);
        EXPECT_EQ(loaded.fader, saved);
        EXPECT_FALSE(loaded.isMarked);

        ASSERT_TRUE(history->Undo());
        CDefaultSkinEditor::Refresh();
        const CLoaded undone = whatIsLoaded(editor);
        EXPECT_EQ(undone.fader, before.fader);
        EXPECT_EQ(undone.presetName, before.presetName);
        // The header shows the name the presets hold (the editor never opened had no header).
        EXPECT_EQ(undone.headerName, before.presetName);
        EXPECT_EQ(undone.isMarked, before.isMarked);
        ASSERT_TRUE(history->Redo());
        CDefaultSkinEditor::Refresh();
        const CLoaded redone = whatIsLoaded(editor);
        EXPECT_EQ(redone.fader, saved);
        EXPECT_EQ(redone.presetName, kSaved);
        EXPECT_EQ(redone.headerName, kSaved);
        EXPECT_FALSE(redone.isMarked);
        EXPECT_EQ(editor.GetPlug().GetController().setComponentHandler(nullptr),
                  Steinberg::kResultOk);
    }
}

} // namespace ProductPresetLoadTestLocal
} // namespace PluginsFilters
