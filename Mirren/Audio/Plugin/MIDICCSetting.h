// How one parameter is tied to MIDI: the controller (or note) that moves it or that reports it,
// over which range and curve; and the settings of the triggers that step through presets. The
// data model's value wrappers read and write these through the interfaces alone.
#pragma once

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::Audio::Plugin
{

// The message kinds of a controller setting; their numbers are stored in settings files.
inline constexpr int kMIDICCTypeCC = 0;
inline constexpr int kMIDICCTypeNoteOnOff = 1;
inline constexpr int kMIDICCTypeNote = 2;

// The message kinds of a trigger setting.
inline constexpr int kMIDITriggerTypeCC = 0;
inline constexpr int kMIDITriggerTypeNoteOn = 1;

// Channel 0 stands for any channel.
inline constexpr int kMIDIAnyChannel = 0;
inline constexpr int kMIDIMaxChannel = 16;
inline constexpr int kMIDIMaxNumber = 127;

// One parameter's controller setting. Setters store the value and notify the changed event only
// when it differs; min and max count as changed only when the new value is less or greater than
// the stored one. No lock: the audio thread reads while another thread writes, each field whole.
class IMIDICCSetting
{
public:
    virtual void SetMIDIEnabled(bool isEnabled) = 0;
    [[nodiscard]] virtual bool IsMIDIEnabled() const = 0;
    // One of the kMIDICCType numbers.
    [[nodiscard]] virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    // 0 (any) to 16.
    [[nodiscard]] virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    // The controller or note number, 0 to 127.
    [[nodiscard]] virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    virtual void SetAutomationEnabled(bool isEnabled) = 0;
    [[nodiscard]] virtual bool IsAutomationEnabled() const = 0;
    // The response curve between controller and parameter position (a DataModel::ResponseCurve).
    [[nodiscard]] virtual int GetCurve() const = 0;
    virtual void SetCurve(int curve) = 0;
    // The parameter value at controller value 0.
    [[nodiscard]] virtual double GetMin() const = 0;
    virtual void SetMin(double min) = 0;
    // The parameter value at controller value 127.
    [[nodiscard]] virtual double GetMax() const = 0;
    virtual void SetMax(double max) = 0;
    // Notified on the thread of the setter that changed a field.
    [[nodiscard]] virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~IMIDICCSetting() {}
};

// The setting of one trigger (next or previous preset or bank); setters behave as above.
class IMIDIActionTriggerSetting
{
public:
    virtual void SetMIDIEnabled(bool isEnabled) = 0;
    [[nodiscard]] virtual bool IsMIDIEnabled() const = 0;
    // One of the kMIDITriggerType numbers.
    [[nodiscard]] virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    [[nodiscard]] virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    [[nodiscard]] virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~IMIDIActionTriggerSetting() {}
};

} // namespace Mirren::Audio::Plugin
