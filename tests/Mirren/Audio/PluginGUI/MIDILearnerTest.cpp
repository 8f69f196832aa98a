// MIDI learn: once or on, what was learned switched on, ignored while disabled, enabled without effect until the next message,
// notifications of the learner and of the setting, and removal on deletion.
#include "Mirren/Audio/PluginGUI/MIDILearner.h"

#include "Mirren/Audio/Plugin/MIDIActionTriggerSetting.h"
#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/Core/Command.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Audio::Plugin
{
namespace
{

// The tests put a learner between a message and a setting, enable it, send messages and read back
// what the setting received. This command is the listener that counts notifications: Take returns
// the runs since the last Take and starts again at zero, so each check covers one step. Listeners
// are removed before a test ends, because the command is declared after the object it listens to
// and is destroyed before it.
class CLearnerCountingCommand final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int Take()
    {
        const int taken = runs;
        runs = 0;
        return taken;
    }

private:
    int runs = 0;
};

// A message that changed, as the GUI thread's view reports it.
void LearnerSendMessage(CMIDICCMessage& message, int channel, int number, int value = 1)
{
    message.Set({channel, number, value}, false);
}

TEST(MIDILearnerTest, LearnOnceTakesTheFirstMessageAndStops)
{
    CMIDICCMessage message;
    CMIDICCSetting setting;
    // The type has to change to a controller when something is learned, while the curve and
    // minimum set below must survive it.
    setting.SetType(kMIDICCTypeNoteOnOff);
    setting.SetCurve(3);
    setting.SetMin(-1.0);
    // The last argument asks for learning once; with false the learner stays enabled after a
    // message.
    CMIDILearner learner(message, setting, true);
    CLearnerCountingCommand enableChanged;
    learner.GetEnabledChangedEvent().AddListener(enableChanged);
    learner.SetEnabled(true);
    EXPECT_EQ(enableChanged.Take(), 1);

    LearnerSendMessage(message, 3, 21);
    EXPECT_EQ(setting.GetType(), kMIDICCTypeCC);
    EXPECT_EQ(setting.GetNumber(), 21);
    EXPECT_EQ(setting.GetChannel(), 3);
    // The learner switches itself off, which is the second enabled-changed notification.
    EXPECT_FALSE(learner.IsEnabled());
    EXPECT_EQ(enableChanged.Take(), 1);
    // What was learned works at once; nothing else of the setting moves.
    EXPECT_TRUE(setting.IsMIDIEnabled());
    EXPECT_EQ(setting.GetCurve(), 3);
    EXPECT_EQ(setting.GetMin(), -1.0);

    // Arrives after the learner stopped, so number 21 and channel 3 stay.
    LearnerSendMessage(message, 4, 30);
    EXPECT_EQ(setting.GetNumber(), 21);
    EXPECT_EQ(setting.GetChannel(), 3);
    learner.GetEnabledChangedEvent().RemoveListener(enableChanged);
}

TEST(MIDILearnerTest, LearnOnFollowsEveryMessage)
{
    CMIDICCMessage message;
    CMIDIActionTriggerSetting trigger;
    // Not a controller type, so the first message has to change it.
    trigger.SetType(kMIDITriggerTypeNoteOn);
    CMIDITriggerLearner learner(message, trigger, false);
    learner.SetEnabled(true);
    LearnerSendMessage(message, 2, 7);
    EXPECT_EQ(trigger.GetType(), kMIDITriggerTypeCC);
    // Only the number differs from the message before; channel 2 has to stay.
    LearnerSendMessage(message, 2, 11);
    EXPECT_EQ(trigger.GetNumber(), 11);
    EXPECT_EQ(trigger.GetChannel(), 2);
    EXPECT_TRUE(trigger.IsMIDIEnabled());
    EXPECT_TRUE(learner.IsEnabled());
}

TEST(MIDILearnerTest, ADisabledLearnerIgnoresMessagesAndEnablingWaitsForTheNext)
{
    CMIDICCMessage message;
    CInputMIDICCSetting setting;
    CMIDILearner learner(message, setting, false);
    // Ignored, but it remains the current message when the learner is enabled below.
    LearnerSendMessage(message, 5, 40);
    EXPECT_EQ(setting.GetNumber(), 0);

    CLearnerCountingCommand enableChanged;
    learner.GetEnabledChangedEvent().AddListener(enableChanged);
    learner.SetEnabled(true);
    // Repeating the same state notifies nobody, so the count is 1 and not 2.
    learner.SetEnabled(true);
    EXPECT_EQ(enableChanged.Take(), 1);
    // The message already there is not learned.
    EXPECT_EQ(setting.GetNumber(), 0);
    EXPECT_EQ(setting.GetChannel(), 0);
    LearnerSendMessage(message, 6, 41);
    EXPECT_EQ(setting.GetNumber(), 41);
    EXPECT_EQ(setting.GetChannel(), 6);
    learner.SetEnabled(false);
    EXPECT_EQ(enableChanged.Take(), 1);
    LearnerSendMessage(message, 7, 42);
    EXPECT_EQ(setting.GetNumber(), 41);
    learner.GetEnabledChangedEvent().RemoveListener(enableChanged);
}

TEST(MIDILearnerTest, LearningTheAssignmentAlreadyThereNotifiesNothing)
{
    CMIDICCMessage message;
    CMIDICCSetting setting;
    // The channel, number and MIDI switch already match the first message, so learning it has
    // nothing to change.
    setting.SetChannel(9);
    setting.SetNumber(12);
    setting.SetMIDIEnabled(true);
    CMIDILearner learner(message, setting, false);
    learner.SetEnabled(true);
    CLearnerCountingCommand changed;
    setting.GetChangedEvent().AddListener(changed);
    LearnerSendMessage(message, 9, 12, 100);
    EXPECT_EQ(changed.Take(), 0);
    LearnerSendMessage(message, 10, 13);
    // One notification for the channel (9 to 10) and one for the number (12 to 13); the type and
    // the MIDI switch already fit.
    EXPECT_EQ(changed.Take(), 2);
    setting.GetChangedEvent().RemoveListener(changed);
}

TEST(MIDILearnerTest, DeletingAnEnabledLearnerLeavesNoListener)
{
    CMIDICCMessage message;
    CMIDICCSetting setting;
    auto learner = std::make_unique<CMIDILearner>(message, setting, false);
    // Enabled before deletion, so that there is a listening learner to remove.
    learner->SetEnabled(true);
    learner.reset();
    // Would reach freed memory if the learner had stayed registered.
    LearnerSendMessage(message, 1, 99);
    EXPECT_EQ(setting.GetNumber(), 0);
}

} // namespace
} // namespace Mirren::Audio::Plugin
