// A MIDI controller setting held in plain fields, which notifies its changed event on every
// change as the plug-in's settings do, and counts the notifications.
#pragma once

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Core/EventProvider.h"

namespace Corvex::Testing
{

// Every setter goes through one private helper that compares, stores, counts and then notifies, so
// setting a value that is already held stays silent. The getters read the same public fields. A
// test can also assign those fields directly to prepare a state, which neither counts nor raises
// the event. Values are not checked against any range, nor the minimum against the maximum.
class CTestMIDICCSetting final : public Mirren::Audio::Plugin::IMIDICCSetting
{
public:
    void SetMIDIEnabled(bool isEnabled) override { Store(midiEnabled, isEnabled); }
    [[nodiscard]] bool IsMIDIEnabled() const override { return midiEnabled; }
    [[nodiscard]] int GetType() const override { return type; }
    void SetType(int newType) override { Store(type, newType); }
    [[nodiscard]] int GetChannel() const override { return channel; }
    void SetChannel(int newChannel) override { Store(channel, newChannel); }
    [[nodiscard]] int GetNumber() const override { return number; }
    void SetNumber(int newNumber) override { Store(number, newNumber); }
    void SetAutomationEnabled(bool isEnabled) override { Store(automationEnabled, isEnabled); }
    [[nodiscard]] bool IsAutomationEnabled() const override { return automationEnabled; }
    [[nodiscard]] int GetCurve() const override { return curve; }
    void SetCurve(int newCurve) override { Store(curve, newCurve); }
    [[nodiscard]] double GetMin() const override { return min; }
    void SetMin(double newMin) override { Store(min, newMin); }
    [[nodiscard]] double GetMax() const override { return max; }
    void SetMax(double newMax) override { Store(max, newMax); }
    [[nodiscard]] Mirren::Core::IEventProvider& GetChangedEvent() override { return changed; }

    bool midiEnabled = false;
    bool automationEnabled = false;
    int type = Mirren::Audio::Plugin::kMIDICCTypeCC;
    int channel = 0;
    int number = 65;
    int curve = 6;
    double min = 0.0;
    double max = 1.0;
    int notifications = 0;

private:
    template<typename T>
    void Store(T& field, T value)
    {
        // On a fresh object SetNumber(65) ends here with notifications still 0, while
        // SetNumber(66) raises it to 1.
        if (field == value)
            return;
        field = value;
        ++notifications;
        // Comes last so that a listener reading the setting from inside the event sees the new
        // value and the updated count.
        changed.Notify();
    }

    Mirren::Core::CEventProvider changed;
};

} // namespace Corvex::Testing
