// What a host shows and saves of the parameters stays what the plug-in plays: values the plug-in
// replaces as a whole (a state, a preset, a MIDI program change) make it ask the host to read
// every value again, a change of its own reaches the host as an edit inside a gesture, always on
// the main thread; a new instance is in its initial values (the default preset) from the start,
// and values the host set before the first set-up outlast them; and a session reopened in a
// DAW's order sounds as it was saved.
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/StateContext.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/MirrenExt/VST3Plugin/HostParamView.h"
#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"
#include "tests/Support/VST3BlockData.h"
#include "Mirren/Audio/VST3Boundary/EventList.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Steinberg::kResultOk;
using Steinberg::Vst::ParamID;
using Mirren::Audio::VST3Boundary::CEventList;
using Mirren::Audio::VST3Boundary::CParameterChanges;

constexpr ParamID kGainId = 1;
constexpr int kVST3HostViewBlock = 64;
constexpr int kBankSelectLSB = 32;

// A MIDI controller message as hosts put it into a plug-in's input events, on MIDI channel 1.
Steinberg::Vst::Event LegacyController(Steinberg::uint8 number, Steinberg::int8 value,
                                       Steinberg::int32 offset)
{
    Steinberg::Vst::Event event{};
    event.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
    event.sampleOffset = offset;
    event.midiCCOut.controlNumber = number;
    event.midiCCOut.value = value;
    return event;
}

class VST3HostViewTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }
    void TearDown() override
    {
        for (CVST3Plug* plug : plugs)
        {
            plug->terminate();
            EXPECT_EQ(plug->release(), 0u);
        }
    }

    // An instance with the internals' own state, and host requests on the main thread, as the
    // product has.
    CVST3Plug& Create()
    {
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        params.core = new Testing::CVST3TestCore(Testing::ETestLayouts::kStereoOnly);
        params.packageInfo = &package;
        params.options.hostRequestsOnMainThread = true;
        plugs.push_back(new CVST3Plug(params));
        EXPECT_EQ(plugs.back()->initialize(nullptr), kResultOk);
        return *plugs.back();
    }

    static void Start(CVST3Plug& plug)
    {
        Steinberg::Vst::SpeakerArrangement stereo = Steinberg::Vst::SpeakerArr::kStereo;
        ASSERT_EQ(plug.setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           kVST3HostViewBlock, 48000.0};
        ASSERT_EQ(plug.setupProcessing(setup), kResultOk);
        for (const auto direction : {Steinberg::Vst::kInput, Steinberg::Vst::kOutput})
            ASSERT_EQ(plug.activateBus(Steinberg::Vst::kAudio, direction, 0, true), kResultOk);
        ASSERT_EQ(plug.setActive(true), kResultOk);
        ASSERT_EQ(plug.setProcessing(true), kResultOk);
    }

    // The fixed signal's first channel at index, as Process plays it.
    static float Input(int index) { return 0.01f * static_cast<float>(index % 37) - 0.17f; }

    // One block of a fixed signal; the output's first channel.
    static std::vector<float> Process(CVST3Plug& plug, CParameterChanges* changes,
                                      Steinberg::Vst::IEventList* events = nullptr)
    {
        std::vector<float> left(kVST3HostViewBlock);
        std::vector<float> right(kVST3HostViewBlock);
        for (int index = 0; index < kVST3HostViewBlock; ++index)
        {
            left[static_cast<size_t>(index)] = Input(index);
            right[static_cast<size_t>(index)] = -left[static_cast<size_t>(index)];
        }
        std::vector<float> outLeft(kVST3HostViewBlock);
        std::vector<float> outRight(kVST3HostViewBlock);
        float* in[] = {left.data(), right.data()};
        float* out[] = {outLeft.data(), outRight.data()};
        Steinberg::Vst::AudioBusBuffers input{};
        input.numChannels = 2;
        input.channelBuffers32 = in;
        Steinberg::Vst::AudioBusBuffers output{};
        output.numChannels = 2;
        output.channelBuffers32 = out;
        Steinberg::Vst::ProcessData data =
            Mirren::Testing::MakeVST3BlockData(kVST3HostViewBlock, &input, &output);
        data.inputParameterChanges = changes;
        data.inputEvents = events;
        EXPECT_EQ(plug.process(data), kResultOk);
        return outLeft;
    }

    static std::vector<char> StateOf(CVST3Plug& plug)
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ(plug.getState(&stream), kResultOk);
        return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
    }

    static Steinberg::tresult Load(Steinberg::IPluginBase& target, std::vector<char> state,
                                   bool isController = false)
    {
        Steinberg::MemoryStream stream(state.data(), static_cast<Steinberg::TSize>(state.size()));
        if (isController)
            return static_cast<Steinberg::Vst::IEditController&>(target).setComponentState(
                &stream);
        return static_cast<Steinberg::Vst::IComponent&>(target).setState(&stream);
    }

    // The timer's tick on its own thread, then the main thread's queue, as a host's run loop.
    static void RunTimer(CVST3Plug& plug)
    {
        std::thread timer([&plug] { plug.OnTimer(); });
        timer.join();
        plug.GetMainThreadInvoker().RunPending();
    }

    // The source's values saved in the user's presets folder, as the preset name or, without
    // one, as the default preset. The folder is the process's: the file goes with the guard.
    class CUserPreset
    {
    public:
        CUserPreset(CVST3Plug& source, const char* name) : presets(source.GetPresets())
        {
            const std::string folder =
                source.GetStaticSettings().GetFilePaths().GetUserPresetsFolderPath();
            std::filesystem::create_directories(folder);
            if (name == nullptr)
                isSaved = presets.SaveDefaultPreset();
            else
            {
                path = folder + "/" + name + ".preset";
                isSaved = presets.SavePreset(path.c_str(), Mirren::Audio::Plugin::kContextPreset);
            }
        }
        CUserPreset(const CUserPreset&) = delete;
        CUserPreset& operator=(const CUserPreset&) = delete;
        ~CUserPreset()
        {
            if (path.empty())
                presets.DeleteDefaultPreset();
            else
                std::filesystem::remove(path);
            presets.RefreshPresets();
        }
        bool isSaved = false;

    private:
        Mirren::Audio::Plugin::CAudioPluginPresets& presets;
        std::string path;
    };

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    const Mirren::Audio::Plugin::CPackageInfo package{"Halvern Audio", "VST3 Host View", "Gain"};
    std::vector<CVST3Plug*> plugs;
};

TEST_F(VST3HostViewTest, AStateOrPresetLoadAsksTheHostToReadEveryValueAgain)
{
    CVST3Plug& source = Create();
    ASSERT_EQ(source.GetController().setParamNormalized(kGainId, 0.75), kResultOk);
    const std::vector<char> state = StateOf(source);
    const std::string presetPath = home / "gain.preset";
    ASSERT_TRUE(source.GetPresets().SavePreset(presetPath.c_str(),
                                               Mirren::Audio::Plugin::kContextPreset));
    ASSERT_EQ(source.GetController().setParamNormalized(kGainId, 0.25), kResultOk);
    const std::vector<char> otherState = StateOf(source);

    CVST3Plug& plug = Create();
    Testing::CHostView host(plug.GetController());
    ASSERT_EQ(plug.GetController().setComponentHandler(&host), kResultOk);
    Start(plug);
    host.Take();
    // On the main thread the host hears of it before setState returns, and records no edit.
    ASSERT_EQ(Load(plug, state), kResultOk);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"restart 4"}));
    EXPECT_EQ(host.values[kGainId], 0.75);

    // A preset loaded on another thread: the host hears of it on its main thread only.
    ASSERT_EQ(Load(plug, otherState), kResultOk);
    host.Take();
    std::thread worker([&] {
        EXPECT_TRUE(plug.GetPresets().LoadPresetFile(presetPath.c_str(),
                                                     Mirren::Audio::Plugin::kContextPreset));
    });
    worker.join();
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(host.values[kGainId], 0.25);
    RunTimer(plug);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"restart 4"}));
    EXPECT_EQ(host.values[kGainId], 0.75);
    EXPECT_EQ(plug.GetController().getParamNormalized(kGainId), 0.75);
    EXPECT_TRUE(host.isOnMainThreadOnly);
    ASSERT_EQ(plug.GetController().setComponentHandler(nullptr), kResultOk);
}

// A new instance is in the user's default preset from the start: the host reads its values, a
// state saved before any set-up holds them, and a state the host restores is not replaced by it.
TEST_F(VST3HostViewTest, ANewInstanceIsInTheDefaultPresetBeforeAnySetUp)
{
    CVST3Plug& source = Create();
    ASSERT_EQ(source.GetController().setParamNormalized(kGainId, 0.125), kResultOk);
    std::optional<CUserPreset> defaultPreset;
    defaultPreset.emplace(source, nullptr);
    ASSERT_TRUE(defaultPreset->isSaved);
    ASSERT_EQ(source.GetController().setParamNormalized(kGainId, 0.25), kResultOk);
    const std::vector<char> otherState = StateOf(source);

    CVST3Plug& plug = Create();
    EXPECT_EQ(plug.GetController().getParamNormalized(kGainId), 0.125);
    const std::vector<char> savedBeforeSetUp = StateOf(plug);
    Start(plug);
    EXPECT_EQ(plug.GetController().getParamNormalized(kGainId), 0.125);
    EXPECT_FLOAT_EQ(Process(plug, nullptr)[5], Input(5) * 0.25f);

    // A state restored before the first set-up stays, the default preset there or not.
    CVST3Plug& kept = Create();
    ASSERT_EQ(Load(kept, otherState), kResultOk);
    Start(kept);
    EXPECT_EQ(kept.GetController().getParamNormalized(kGainId), 0.25);
    EXPECT_FLOAT_EQ(Process(kept, nullptr)[5], Input(5) * 0.5f);

    defaultPreset.reset();
    CVST3Plug& reopened = Create();
    ASSERT_EQ(Load(reopened, savedBeforeSetUp), kResultOk);
    Start(reopened);
    EXPECT_EQ(reopened.GetController().getParamNormalized(kGainId), 0.125);
    EXPECT_FLOAT_EQ(Process(reopened, nullptr)[5], Input(5) * 0.25f);
}

// Session 1 changes its gain three ways: the user's edit in the host, a change of the plug-in's
// own on another thread (as MIDI control makes), and a state load. The host saves its view with
// the state; session 2 is reopened in a DAW's order and must sound as session 1 did.
TEST_F(VST3HostViewTest, TheDAWReloadOrderGivesTheSavedSessionsSound)
{
    CVST3Plug& other = Create();
    ASSERT_EQ(other.GetController().setParamNormalized(kGainId, 0.7), kResultOk);
    const std::vector<char> loaded = StateOf(other);

    CVST3Plug& first = Create();
    Testing::CHostView firstHost(first.GetController());
    ASSERT_EQ(first.GetController().setComponentHandler(&firstHost), kResultOk);
    Start(first);
    CParameterChanges edits;
    firstHost.Edit(kGainId, 0.3, edits);
    Process(first, &edits);
    std::thread midi([&] { first.GetController().GetInputAdapters().GetAdapter(1).SetValue(0.9); });
    midi.join();
    RunTimer(first);
    EXPECT_EQ(firstHost.values[kGainId], 0.45);
    ASSERT_EQ(Load(first, loaded), kResultOk);
    const std::vector<float> savedSound = Process(first, nullptr);
    const std::vector<char> savedState = StateOf(first);
    const std::map<ParamID, double> savedValues = firstHost.values;
    EXPECT_TRUE(firstHost.isOnMainThreadOnly);
    ASSERT_EQ(first.GetController().setComponentHandler(nullptr), kResultOk);

    // Create, the component's state, the controller's, the host's saved values, then process.
    CVST3Plug& second = Create();
    Testing::CHostView secondHost(second.GetController());
    ASSERT_EQ(second.GetController().setComponentHandler(&secondHost), kResultOk);
    ASSERT_EQ(Load(second, savedState), kResultOk);
    static_cast<void>(Load(second.GetController(), savedState, true));
    CParameterChanges restored;
    for (const auto& [id, value] : savedValues)
        secondHost.Edit(id, value, restored);
    Start(second);
    const std::vector<float> sound = Process(second, &restored);
    EXPECT_EQ(sound, savedSound);
    EXPECT_EQ(second.GetController().getParamNormalized(kGainId), 0.7);
    // The loaded gain, 1.4, is what both sessions play.
    EXPECT_FLOAT_EQ(savedSound[5], (0.01f * 5.0f - 0.17f) * 1.4f);
    ASSERT_EQ(second.GetController().setComponentHandler(nullptr), kResultOk);
}

// A MIDI program change, from the host's program change parameter or from its events, is only
// noted on the audio thread; the main thread loads the program (bank 1, program 0: the one user
// preset), and the host reads the values it brought before it plays them.
TEST_F(VST3HostViewTest, AMIDIProgramChangeLoadsItsPresetAndTheHostReadsItsValues)
{
    CVST3Plug& source = Create();
    ASSERT_EQ(source.GetController().setParamNormalized(kGainId, 0.75), kResultOk);
    const CUserPreset loud(source, "Loud");
    ASSERT_TRUE(loud.isSaved);

    for (const bool isFromParameters : {true, false})
    {
        SCOPED_TRACE(isFromParameters ? "parameters" : "events");
        CVST3Plug& plug = Create();
        plug.SetMIDIProgramChangeChannel(0);
        Testing::CHostView host(plug.GetController());
        ASSERT_EQ(plug.GetController().setComponentHandler(&host), kResultOk);
        Start(plug);
        host.Take();
        // Bank select LSB 1, then program 0, on MIDI channel 1.
        CParameterChanges changes;
        CEventList events;
        const CVST3Controller& controller = plug.GetController();
        if (isFromParameters)
        {
            changes.Add(static_cast<ParamID>(controller.GetControllerBaseId() + kBankSelectLSB),
                        0, 1.0 / 127.0);
            changes.Add(static_cast<ParamID>(controller.GetProgramChangeBaseId()), 1, 0.0);
        }
        else
        {
            events.Add(LegacyController(kBankSelectLSB, 1, 0));
            events.Add(LegacyController(Steinberg::Vst::kCtrlProgramChange, 0, 1));
        }
        Process(plug, &changes, &events);
        EXPECT_TRUE(host.Take().empty());
        EXPECT_EQ(plug.GetController().getParamNormalized(kGainId), 0.5);

        RunTimer(plug);
        EXPECT_EQ(host.Take(), (std::vector<std::string>{"restart 4"}));
        EXPECT_EQ(host.values[kGainId], 0.75);
        EXPECT_FLOAT_EQ(Process(plug, nullptr)[5], Input(5) * 1.5f);
        EXPECT_TRUE(host.isOnMainThreadOnly);
        ASSERT_EQ(plug.GetController().setComponentHandler(nullptr), kResultOk);
    }
}

// A host that creates the plug-in, sets values and then activates it hears its values over the
// initial state (a default preset, or the defaults); a value it only echoes back leaves the
// initial state in force.
TEST_F(VST3HostViewTest, ValuesTheHostSetBeforeTheFirstSetUpOutlastItsInitialState)
{
    const struct
    {
        const char* name;
        bool hasDefaultPreset;
        std::vector<double> hostGains;
        double heardGain;
    } kCases[] = {
        {"the defaults, the host's value", false, {0.8}, 0.8},
        {"a default preset, the host's value", true, {0.8}, 0.8},
        {"a default preset, the host's echo", true, {0.125}, 0.125},
        {"a default preset, the host's value back at the start", true, {0.3, 0.5}, 0.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CVST3Plug& source = Create();
        ASSERT_EQ(source.GetController().setParamNormalized(kGainId, 0.125), kResultOk);
        std::optional<CUserPreset> defaultPreset;
        if (c.hasDefaultPreset)
        {
            defaultPreset.emplace(source, nullptr);
            ASSERT_TRUE(defaultPreset->isSaved);
        }

        CVST3Plug& plug = Create();
        Testing::CHostView host(plug.GetController());
        ASSERT_EQ(plug.GetController().setComponentHandler(&host), kResultOk);
        CParameterChanges unused;
        for (const double gain : c.hostGains)
            host.Edit(kGainId, gain, unused);
        Start(plug);
        EXPECT_EQ(plug.GetController().getParamNormalized(kGainId), c.heardGain);
        EXPECT_EQ(host.values[kGainId], c.heardGain);
        EXPECT_FLOAT_EQ(Process(plug, nullptr)[5],
                        Input(5) * static_cast<float>(2.0 * c.heardGain));
        ASSERT_EQ(plug.GetController().setComponentHandler(nullptr), kResultOk);
    }
}

} // namespace
} // namespace MirrenExt::VST3Plugin
