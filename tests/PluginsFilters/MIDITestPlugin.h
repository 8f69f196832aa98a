// A stand-in hosted plug-in for the mixer's MIDI tests: every block it sends events of its own,
// several at one time, then echoes what it receives, all marked with its tag, so that what
// reaches the host shows who sent what and in which order.
#pragma once

#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "StandInPlugin.h"

#include <array>
#include <cstdint>

namespace PluginsFilters::Testing
{

class CMIDITestProcessor : public CStandInProcessor
{
public:
    static constexpr const char* kProductName = "midi test";
    // The times of its own events in every block, in the order it sends them: equal in pairs,
    // so that the order among senders shows.
    static constexpr std::array<double, 6> kOwnTimes = {3.0, 0.0, 3.0, 40.0, 0.0, 40.0};

    CMIDITestProcessor() : own(static_cast<int>(kOwnTimes.size())) {}

    // Own events: note-ons keyed by the tag, numbered by velocity, sent as one vector. Echoes:
    // each event received, its status turned to poly pressure and its fourth byte the tag, sent
    // one by one.
    void Process(const Mirren::Audio::DSP::CProcessContext& context) noexcept override
    {
        PassAudioThrough(context);
        if (context.midiOutput == nullptr)
            return;
        own.Clear();
        for (size_t index = 0; index < kOwnTimes.size(); ++index)
        {
            Mirren::Audio::MIDI::CMIDIEvent event;
            event.SetMessage(3, 0x90, tag, static_cast<uint8_t>(index + 1));
            event.SetTime(kOwnTimes[index]);
            (void)own.ReceiveEvent(event);
        }
        (void)context.midiOutput->ReceiveEvents(own.GetEvents());
        if (context.midiInput == nullptr)
            return;
        for (int index = 0; index < context.midiInput->GetCount(); ++index)
        {
            Mirren::Audio::MIDI::CMIDIEvent echo(context.midiInput->GetAt(index));
            echo.GetData()[0] = 0xA0;
            echo.GetData()[3] = tag;
            (void)context.midiOutput->ReceiveEvent(echo);
        }
    }

    uint8_t tag = 0;

private:
    Mirren::Audio::MIDI::CBufferMIDITarget own;
};

using CMIDITestPluginValue = TStandInPluginValue<CMIDITestProcessor>;

} // namespace PluginsFilters::Testing
