// The invoker of the editor's thread that the plug-in GUI registers with the plug-in core: GUI
// core's invoker, attached by the editor's first idle run, carrying host requests to that thread.
#include "Mirren/Audio/Plugin/PluginMainThreadInvoker.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/AudioPluginMIDIControl.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Core/Command.h"
#include "Platform/Headless/Desktop.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin::Testing
{
namespace
{

// Notes the thread of every run.
class CThreadNotingCommand final : public Core::ICommand
{
public:
    void Execute() override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> Threads()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return threads;
    }

private:
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};

// Writes three empty factory presets, P0 to P2.
void WriteFactoryPresets(const CPluginTestHome& home)
{
    for (int index = 0; index < 3; ++index)
    {
        const std::string path = home / ("data/Presets/P" + std::to_string(index) + ".preset");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\"?>\n<Preset/>\n";
    }
}

// Pumps this thread until the current preset is index or five seconds have passed.
bool PumpUntilPreset(CAudioPluginInternalsBase& internals, int index)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (internals.GetPresets().GetCurrentPresetIndex() != index &&
           std::chrono::steady_clock::now() < deadline)
    {
        Platform::Headless::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return internals.GetPresets().GetCurrentPresetIndex() == index;
}

TEST(PluginMainThreadInvokerTest, TheRegisteredInvokerRunsPostsOnTheThreadThatAttachedIt)
{
    const std::unique_ptr<IPluginMainThreadInvoker> invoker(CreatePluginMainThreadInvoker());
    ASSERT_NE(invoker, nullptr) << "the plug-in GUI registers no invoker";
    CThreadNotingCommand command;
    EXPECT_FALSE(invoker->Post(&command, false)) << "an unbound invoker accepted a command";
    ASSERT_TRUE(invoker->AttachToCurrentThread());
    EXPECT_TRUE(invoker->IsInvokerThread());
    std::thread poster([&invoker, &command] { EXPECT_TRUE(invoker->Post(&command, false)); });
    poster.join();
    EXPECT_TRUE(command.Threads().empty()) << "ran before this thread pumped";
    Platform::Headless::Pump();
    EXPECT_EQ(command.Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(PluginMainThreadInvokerTest, AProgramChangeIsCarriedOutOnTheEditorsThread)
{
    CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    WriteFactoryPresets(home);
    CStatePlugin plugin(home, true, "VST3", true);
    CAudioPluginInternalsBase& internals = *plugin.internals;
    internals.ConnectPluginObjects(plugin.inputs.get(), plugin.outputs.get(), nullptr, nullptr);
    internals.SetMIDIProgramChangeChannel(0);
    CThreadNotingCommand presetChanges;
    internals.GetPresets().GetPresetChangedEvent().AddListener(presetChanges);
    // This thread is the editor's: its first idle run attaches the invoker here.
    internals.GetGUIConnections().GetPeriodicCommand()->Execute();
    ASSERT_TRUE(internals.IsMainThreadInvokerStarted());

    MIDI::CMIDIEvent programChange;
    programChange.SetMessage(2, 0xC0, 2);
    SMIDICCMessageValues record;
    static_cast<void>(internals.GetMIDIControl().HandleMIDIInputEvent(programChange, record));
    EXPECT_TRUE(PumpUntilPreset(internals, 2));
    const std::vector<std::thread::id> threads = presetChanges.Threads();
    ASSERT_FALSE(threads.empty());
    for (const std::thread::id& thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    internals.GetPresets().GetPresetChangedEvent().RemoveListener(presetChanges);
}

// A built-in plug-in in a slot whose editor was never opened still follows program changes:
// the plug-in attaches the invoker to the thread that created it.
TEST(PluginMainThreadInvokerTest, ABuiltInPluginFollowsProgramChangesBeforeItsEditorOpens)
{
    CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    WriteFactoryPresets(home);
    CStatePlugin state(home, true, "SelfBuiltin", true);
    CAudioPluginInternalsBase& internals = *state.internals;
    {
        CAudioPluginFromCore plugin(&internals, false);
        ASSERT_TRUE(internals.IsMainThreadInvokerStarted());
        internals.SetMIDIProgramChangeChannel(0);
        CThreadNotingCommand presetChanges;
        internals.GetPresets().GetPresetChangedEvent().AddListener(presetChanges);

        const auto sendProgram = [&internals](uint8_t program) {
            MIDI::CMIDIEvent programChange;
            programChange.SetMessage(2, 0xC0, program);
            SMIDICCMessageValues record;
            static_cast<void>(
                internals.GetMIDIControl().HandleMIDIInputEvent(programChange, record));
        };
        sendProgram(1);
        EXPECT_TRUE(PumpUntilPreset(internals, 1));
        for (const std::thread::id& thread : presetChanges.Threads())
            EXPECT_EQ(thread, std::this_thread::get_id());

        // The editor, opened on another thread, takes the requests over from there on.
        std::thread editor([&internals, &sendProgram] {
            internals.GetGUIConnections().GetPeriodicCommand()->Execute();
            sendProgram(2);
            EXPECT_TRUE(PumpUntilPreset(internals, 2));
        });
        editor.join();
        internals.GetPresets().GetPresetChangedEvent().RemoveListener(presetChanges);
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin::Testing
