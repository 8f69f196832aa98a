// What an Undo step of the musician's holds when the host or a learned MIDI controller changes
// other values while the musician's gesture is still going on: the step holds the gesture's own
// change, Undo takes back that alone and tells the host of that alone, and the other values stay
// where the host or the controller put them. And where a fresh instance's history begins when
// the host hands it the project's state after preparing it.
#include "tests/PluginsFilters/ProductInHost.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "Platform/Mouse.h"

#include "tests/MirrenExt/VST3Plugin/HostParamView.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace ProductUndoOutsideChangesTestLocal
{

using MirrenExt::VST3Plugin::CVST3Controller;
using MirrenExt::VST3Plugin::CVST3ParamAdapter;
using MirrenExt::VST3Plugin::Testing::CHostView;
using MirrenExt::VST3Plugin::Testing::FindMisreadValues;
using Steinberg::Vst::ParamID;
using Testing::CDefaultSkinEditor;

// IN1's PAN and gain, and the controls on the Inputs page that move them.
constexpr ParamID kInputPan = 13;
constexpr ParamID kInputGain = 14;
constexpr Mirren::Core::C2DPoint kFader{60, 430};
constexpr Mirren::Core::C2DPoint kPanKnob{96, 238};
// The controller a learned MIDI controller sends on (channel 1).
constexpr int kLearnedNumber = 7;

// The product with its editor open in a host that records what it is told, processing started.
class ProductUndoOutsideChangesTest : public Testing::CProductInHostTestBase
{
protected:
    CVST3Controller& Controller() { return editor->GetPlug().GetController(); }
    CVST3ParamAdapter& Adapter(ParamID id)
    {
        return Controller().GetInputAdapters().GetAdapter(static_cast<int>(id));
    }
    // The id of the parameter the host lists under that title.
    ParamID IdOf(const std::string& title)
    {
        for (Steinberg::int32 index = 0; index < Controller().getParameterCount(); ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (Controller().getParameterInfo(index, info) != Steinberg::kResultOk)
                continue;
            std::string text;
            for (const Steinberg::Vst::TChar* c = info.title; *c != 0; ++c)
                text.push_back(static_cast<char>(*c));
            if (text == title)
                return info.id;
        }
        ADD_FAILURE() << "no parameter " << title;
        return 0;
    }
    void RunHostLoop() { Testing::RunHostLoop(editor->GetPlug()); }
    // One block with those changes (id, normalised value), its output changes then taken by the
    // host, and the host's loop after the editor's refresh.
    void RunBlock(const std::vector<std::pair<ParamID, double>>& changes = {})
    {
        Testing::RunHostBlock(editor->GetPlug(), *host, CDefaultSkinEditor::kBlockSamples, changes);
        CDefaultSkinEditor::Refresh();
        RunHostLoop();
    }
    // The calls the host got that are edits (begin, perform, end).
    std::vector<std::string> TakeEdits()
    {
        std::vector<std::string> edits;
        for (const std::string& call : host->Take())
            if (call.rfind("restart", 0) != 0)
                edits.push_back(call);
        return edits;
    }
    // The editor's Undo as its menu and button run it, then the host's loop.
    void RunEditorAction(const char* name)
    {
        Mirren::DataModel::Objects::IConstAction* action =
            editor->GetEditor().GetEditorActions()->FindAction(name);
        ASSERT_NE(action, nullptr) << name;
        action->Execute();
        CDefaultSkinEditor::Refresh();
        RunHostLoop();
    }
    // The musician presses the control at from, drags it down by half of distance, holds it
    // while during runs, then drags it on and lets it go.
    void DragHolding(Mirren::Core::C2DPoint from, int distance, const std::function<void()>& during)
    {
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        Platform::Headless::MouseMove(from.x, from.y);
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
        Platform::Headless::Pump();
        for (int step = 1; step <= 8; ++step)
        {
            Platform::Headless::MouseMove(from.x, from.y + distance * step / 16);
            Platform::Headless::Pump();
        }
        CDefaultSkinEditor::Refresh();
        during();
        for (int step = 9; step <= 16; ++step)
        {
            Platform::Headless::MouseMove(from.x, from.y + distance * step / 16);
            Platform::Headless::Pump();
        }
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
        CDefaultSkinEditor::Refresh();
        RunHostLoop();
    }
    // A MIDI controller learned on that parameter over its whole range.
    void Learn(ParamID id)
    {
        editor->GetEditor().StopUsingGlobalInputSettings();
        Mirren::Audio::Plugin::IMIDICCSetting& setting =
            editor->GetPlug().GetMIDIController().GetInputSettings().GetAt(static_cast<int>(id));
        setting.SetType(Mirren::Audio::Plugin::kMIDICCTypeCC);
        setting.SetChannel(1);
        setting.SetNumber(kLearnedNumber);
        if (setting.GetMin() == setting.GetMax())
        {
            setting.SetMin(Adapter(id).GetInfo().GetMin());
            setting.SetMax(Adapter(id).GetInfo().GetMax());
        }
        setting.SetMIDIEnabled(true);
        editor->GetEditor().RecordHistoryStep();
    }
};

// Who changes the other value while the musician holds the control.
// A host hands the processor the plug-in's own edits too, in the blocks after them.
enum class EOutside
{
    HostsControl,    // the host's own control: setParamNormalized, then the next block
    HostsAutomation, // a block's parameter changes alone
    LearnedMIDI,     // a learned MIDI controller moved, in a block
};

// The musician drags IN1's fader (or its PAN knob); while it is held, the host or a learned
// controller changes another value; the musician lets go and clicks Undo. IN1's value goes back,
// the other stays where it was put, and the host hears of IN1's value alone. As built before, the
// step held both changes: Undo took the other value back too (Master Gain back to 0 dB, the
// master unmuted, two strips back in the mix) and told the host an edit of it.
TEST_F(ProductUndoOutsideChangesTest, UndoOfAGestureKeepsWhatTheHostChangedDuringIt)
{
    const struct
    {
        const char* other;
        EOutside outside;
        Mirren::Core::C2DPoint control;
        ParamID moved;
    } kCases[] = {
        {"Master Gain", EOutside::HostsControl, kFader, kInputGain},
        {"Master Gain", EOutside::HostsAutomation, kFader, kInputGain},
        {"Self Gain", EOutside::HostsControl, kFader, kInputGain},
        {"IN2 Pan", EOutside::HostsControl, kFader, kInputGain},
        {"Master Mute", EOutside::HostsControl, kFader, kInputGain},
        {"Inputs", EOutside::HostsAutomation, kFader, kInputGain},
        {"Master Gain", EOutside::LearnedMIDI, kFader, kInputGain},
        {"Master Gain", EOutside::HostsControl, kPanKnob, kInputPan},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.other << ", road " << static_cast<int>(c.outside)
                                        << ", moving " << c.moved);
        const ParamID other = IdOf(c.other);
        if (c.outside == EOutside::LearnedMIDI)
            Learn(other);
        const double before = Adapter(c.moved).GetValue();
        const double othersBefore = Adapter(other).GetNormalized();
        // Another value far from the one it has, one the parameter takes as it is (a step of
        // a switch or a count).
        const double outsideValue =
            Adapter(other).ToNormalized(Adapter(other).ToPlain(othersBefore < 0.5 ? 0.8 : 0.2));
        double othersAfter = 0.0;
        DragHolding(c.control, 40,
                    [&]
                    {
                        if (c.outside == EOutside::HostsControl)
                        {
                            Mirren::Audio::VST3Boundary::CParameterChanges changes(1, 1);
                            host->Edit(other, outsideValue, changes);
                            RunBlock({{other, outsideValue}, {c.moved, host->values[c.moved]}});
                        }
                        else if (c.outside == EOutside::HostsAutomation)
                        {
                            host->values[other] = outsideValue;
                            RunBlock({{other, outsideValue}, {c.moved, host->values[c.moved]}});
                        }
                        else
                        {
                            const auto learned = static_cast<ParamID>(
                                Controller().GetControllerBaseId() + kLearnedNumber);
                            RunBlock({{learned, outsideValue}});
                        }
                        othersAfter = Adapter(other).GetValue();
                    });
        // The host hands the musician's last edit on to the processor, as it handed the ones
        // before (with the host's own change) while the control was held.
        RunBlock({{c.moved, host->values[c.moved]}});
        // The controller's own gesture ends once it has been still for half a second.
        if (c.outside == EOutside::LearnedMIDI)
            for (int block = 0; block < 100; ++block)
                RunBlock();
        const double moved = Adapter(c.moved).GetValue();
        ASSERT_NE(moved, before);
        ASSERT_NE(Adapter(other).GetNormalized(), othersBefore);
        ASSERT_EQ(Adapter(other).GetValue(), othersAfter);
        static_cast<void>(host->Take());

        RunEditorAction("Undo");
        EXPECT_EQ(Adapter(c.moved).GetValue(), before);
        EXPECT_EQ(Adapter(other).GetValue(), othersAfter);
        const std::string id = std::to_string(c.moved);
        EXPECT_EQ(TakeEdits(),
                  (std::vector<std::string>{"begin " + id, "perform " + id, "end " + id}));
        RunBlock();
        EXPECT_EQ(FindMisreadValues(*host, Controller()), "");

        RunEditorAction("Redo");
        EXPECT_EQ(Adapter(c.moved).GetValue(), moved);
        EXPECT_EQ(Adapter(other).GetValue(), othersAfter);
        // The control back where the next case takes it.
        RunEditorAction("Undo");
        RunBlock();
    }
    EXPECT_TRUE(host->isOnMainThreadOnly);
}

// A host prepares a fresh instance (set-up, processing on, the editor open or not), then loads
// the project's state into it: Undo has nothing to go back to, and the musician's first move is
// the first step Undo takes back, to the project's values. A second state the host loads after
// the musician's step stays one step of Undo. As built before, the first Undo took the instance
// back to its defaults.
TEST_F(ProductUndoOutsideChangesTest, AProjectLoadedIntoAFreshInstanceIsWhereItsHistoryBegins)
{
    // The project: IN1's gain and Master Gain set.
    const ParamID master = IdOf("Master Gain");
    Steinberg::MemoryStream project;
    RunBlock({{kInputGain, 0.3}, {master, 0.35}});
    ASSERT_TRUE(editor->SaveState(project));
    const double projectsGain = Adapter(kInputGain).GetValue();
    const double projectsMaster = Adapter(master).GetValue();
    for (const bool isEditorOpen : {false, true})
    {
        SCOPED_TRACE(isEditorOpen ? "the editor open" : "the editor closed");
        EXPECT_EQ(Controller().setComponentHandler(nullptr), Steinberg::kResultOk);
        editor.reset();
        editor.emplace(home);
        ASSERT_TRUE(editor->IsReady());
        host.emplace(Controller());
        ASSERT_EQ(Controller().setComponentHandler(&*host), Steinberg::kResultOk);
        ASSERT_TRUE(editor->StartProcessing());
        if (isEditorOpen)
        {
            ASSERT_TRUE(editor->Open());
        }
        RunBlock();
        ASSERT_TRUE(editor->LoadState(project));
        RunBlock();
        ASSERT_EQ(Adapter(kInputGain).GetValue(), projectsGain);
        Mirren::Serialization::IHistoryManager* const history = editor->GetHistory();
        ASSERT_NE(history, nullptr);
        EXPECT_FALSE(history->CanUndo());
        if (!isEditorOpen)
        {
            ASSERT_TRUE(editor->Open());
        }
        DragHolding(kFader, 40, [] {});
        ASSERT_NE(Adapter(kInputGain).GetValue(), projectsGain);
        RunEditorAction("Undo");
        EXPECT_EQ(Adapter(kInputGain).GetValue(), projectsGain);
        EXPECT_EQ(Adapter(master).GetValue(), projectsMaster);
        EXPECT_FALSE(history->CanUndo());
        RunEditorAction("Redo");

        // The project loaded again after the musician's step: one step of Undo.
        const double musiciansGain = Adapter(kInputGain).GetValue();
        ASSERT_TRUE(editor->LoadState(project));
        RunBlock();
        ASSERT_EQ(Adapter(kInputGain).GetValue(), projectsGain);
        RunEditorAction("Undo");
        EXPECT_EQ(Adapter(kInputGain).GetValue(), musiciansGain);
    }
}

} // namespace ProductUndoOutsideChangesTestLocal
} // namespace PluginsFilters
