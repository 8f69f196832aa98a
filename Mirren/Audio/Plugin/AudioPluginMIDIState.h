// The MIDI side of the plug-in internals that the state, the settings dialogs and MIDI control
// share: the controller settings and the description they are stored under, whether they follow
// the global defaults, the program change channel, what MIDI control remembers between blocks
// and the queue of events the core loops back into the plug-in's own input.
#pragma once

#include <atomic>
#include <memory>

namespace Mirren::DataModel
{
class CObjectInfo;
class IConstObjectInfo;
} // namespace Mirren::DataModel

namespace Mirren::Audio::MIDI
{
class CBufferMIDITarget;
class IMIDITarget;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::Plugin
{

class CMIDIController;
class CMIDIControlTables;

// A base of the internals, which build the members in their constructor. The flags and the
// channel are atomics: the audio thread reads them while other threads set them.
class CAudioPluginMIDIState
{
public:
    CAudioPluginMIDIState(const CAudioPluginMIDIState&) = delete;
    CAudioPluginMIDIState& operator=(const CAudioPluginMIDIState&) = delete;

    [[nodiscard]] CMIDIController& GetMIDIController() noexcept { return *midiController; }
    // The description under which the MIDI controller settings are stored: "MIDIController",
    // with a writable "locked" entry (off) that keeps them when presets load.
    [[nodiscard]] const DataModel::IConstObjectInfo& GetMIDIControllerInfo() const noexcept;
    // -1 for none, else 0 (any channel) to 16.
    [[nodiscard]] int GetMIDIProgramChangeChannel() const noexcept
    {
        return midiProgramChangeChannel.load();
    }
    void SetMIDIProgramChangeChannel(int channel) noexcept
    {
        midiProgramChangeChannel.store(channel);
    }
    // Whether the MIDI controller's input (output) settings follow the global defaults when
    // those change; both do at first. Any thread.
    void SetMIDIInputDefault(bool isFollowing) noexcept { midiInputDefault.store(isFollowing); }
    [[nodiscard]] bool IsMIDIInputDefault() const noexcept { return midiInputDefault.load(); }
    void SetMIDIOutputDefault(bool isFollowing) noexcept { midiOutputDefault.store(isFollowing); }
    [[nodiscard]] bool IsMIDIOutputDefault() const noexcept { return midiOutputDefault.load(); }
    [[nodiscard]] CMIDIControlTables& GetMIDIControlTables() noexcept { return *midiTables; }
    // The queue the core sends its events for the plug-in's own MIDI input to (the context's
    // loop-back); it holds 4096 events and refuses more rather than allocate.
    [[nodiscard]] MIDI::IMIDITarget& GetMIDILoopBack() noexcept;

protected:
    CAudioPluginMIDIState();
    ~CAudioPluginMIDIState();

    std::unique_ptr<CMIDIController> midiController;
    std::unique_ptr<DataModel::CObjectInfo> midiControllerInfo;
    std::unique_ptr<CMIDIControlTables> midiTables;
    std::unique_ptr<MIDI::CBufferMIDITarget> midiLoopBack;
    std::atomic<bool> midiInputDefault{true};
    std::atomic<bool> midiOutputDefault{true};
    std::atomic<int> midiProgramChangeChannel{-1};
};

} // namespace Mirren::Audio::Plugin
