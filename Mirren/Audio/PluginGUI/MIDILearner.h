// MIDI learn: while enabled, each new controller message turns a setting into a switched-on
// control-change assignment on that message's channel and controller number.
#pragma once

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::Audio::Plugin
{

// The learner over any setting with SetType, SetNumber and SetChannel: a parameter's controller
// setting or an action trigger's. It watches the GUI thread's view of the last message (a
// CConstMIDICCMessageTimerProxy), so it runs on the GUI thread only. A fresh learner is disabled;
// enabling it learns nothing until the next changed message. The message and the setting are
// not owned; the message must outlive the learner.
template<class Setting>
class TMIDILearner : public virtual Core::IEnable
{
public:
    // With learnOnce the learner disables itself after the first message it applies.
    TMIDILearner(IConstMIDICCMessage& message, Setting& setting, bool learnOnce)
        : learnOnce(learnOnce), message(message), setting(setting),
          listener(this, &TMIDILearner::OnMessageChanged)
    {
        message.GetChangedEvent().AddListener(listener);
    }
    TMIDILearner(const TMIDILearner&) = delete;
    TMIDILearner& operator=(const TMIDILearner&) = delete;
    ~TMIDILearner() override { message.GetChangedEvent().RemoveListener(listener); }

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    // Whether the learner stops after the first message it applies.
    [[nodiscard]] bool IsLearningOnce() const noexcept { return learnOnce; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override
    {
        return enableChangedEvent;
    }
    void SetEnabled(bool enable) override
    {
        if (enable == isEnabled)
            return;
        isEnabled = enable;
        enableChangedEvent.Notify();
    }

private:
    // The setting's own setters notify only what changes: learning the assignment it already
    // has tells nobody anything. What was learned is switched on, so that it works at once; curve
    // and range are left as they are, and the channel becomes the message's (1 to 16, never
    // "any").
    void OnMessageChanged()
    {
        if (!isEnabled)
            return;
        // One message's number and channel, never parts of two that came close together.
        const SMIDICCMessageValues values = message.GetValues();
        setting.SetType(0);
        setting.SetNumber(values.number);
        setting.SetChannel(values.channel);
        setting.SetMIDIEnabled(true);
        if (learnOnce)
            SetEnabled(false);
    }

    const bool learnOnce;
    IConstMIDICCMessage& message;
    Setting& setting;
    Core::TCommand<TMIDILearner> listener;
    bool isEnabled = false;
    Core::CEventProvider enableChangedEvent;
};

// Learns a parameter's controller setting.
class CMIDILearner final : public TMIDILearner<IMIDICCSetting>
{
public:
    using TMIDILearner::TMIDILearner;
};

// Learns the controller of an action trigger (next or previous preset or bank).
class CMIDITriggerLearner final : public TMIDILearner<IMIDIActionTriggerSetting>
{
public:
    using TMIDILearner::TMIDILearner;
};

} // namespace Mirren::Audio::Plugin
