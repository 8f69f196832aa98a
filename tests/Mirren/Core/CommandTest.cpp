// Member-function commands: each calls its owner's member with the right argument and result,
// owners reached through virtual bases included, and an argument command without target is inert.
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Mirren::Core::ICommand;
using Mirren::Core::TArgCommand;
using Mirren::Core::TArgCommandWrapper;
using Mirren::Core::TArgReturnCommand;
using Mirren::Core::TCommand;
using Mirren::Core::TConstArgCommand;
using Mirren::Core::TConstCommand;
using Mirren::Core::TIArgCommand;
using Mirren::Core::TIArgReturnCommand;
using Mirren::Core::TIReturnCommand;
using Mirren::Core::TOwnership;
using Mirren::Core::TReturnCommand;
using Log = std::vector<std::string>;

// Runs commands against small recorder owners that write what was called into a vector of strings.
// The log lives in the test body and the owner holds only a reference, so the test can read it
// after the command has run and even a const owner can write to it. Most tests build a command
// from an owner pointer and a member pointer, call Execute, often through the abstract command
// interface, and then compare the whole log, which checks order and number of calls at once. Log
// and owner are declared before the commands that point at them, so they outlive them.
class IListener
{
public:
    virtual void OnEvent() = 0;
    virtual ~IListener() {}
};

class IValueListener
{
public:
    virtual void OnValue(int value) = 0;
    virtual ~IValueListener() {}
};

// An owner with virtual bases, the way framework objects combine their interfaces. Const members
// can record too because the log lives outside the owner.
class CRecorder : public virtual IListener, public virtual IValueListener
{
public:
    explicit CRecorder(Log& log) : log(log) {}

    void OnEvent() override { log.push_back("event"); }
    void OnValue(int value) override { log.push_back("value " + std::to_string(value)); }
    void OnText(const std::string& text) { log.push_back("text " + text); }
    // Takes the abstract type by reference, so a command over this member has an argument that
    // cannot be stored by value.
    void Notify(IListener& listener) { listener.OnEvent(); }
    void Inspect() const { log.push_back("inspect"); }
    void InspectValue(int value) const { log.push_back("inspect " + std::to_string(value)); }
    bool IsAccepting() { return isAccepting; }
    bool Accepts(const std::string& name) { return name == "knob"; }

    // Public so that a test can change the answer between two runs of the same command.
    bool isAccepting = true;

private:
    Log& log;
};

// Overrides a member of a virtual base, to show that a command over the base calls the override.
class CLoudRecorder : public CRecorder
{
public:
    // The base keeps its log reference private, so this class holds a second one to the same
    // vector. In the initializer the inner name is the parameter, the outer one the member.
    explicit CLoudRecorder(Log& log) : CRecorder(log), log(log) {}

    void OnEvent() override { log.push_back("loud event"); }

private:
    Log& log;
};

TEST(CommandTest, CommandCallsTheOwnersMemberEachTime)
{
    Log log;
    CRecorder recorder(log);
    {
        TOwnership<ICommand> command(new TCommand<CRecorder>(&recorder, &CRecorder::OnEvent), true);
        command->Execute();
        command->Execute();
    }
    EXPECT_EQ(log, (Log{"event", "event"}));
}

TEST(CommandTest, CommandOverAVirtualBaseCallsTheOverride)
{
    Log log;
    CLoudRecorder recorder(log);
    // A pointer to a member of a virtual base cannot be converted to a pointer to a member of the
    // derived class. The command is therefore typed on the interface and the owner pointer is
    // converted to it instead; the call is still virtual and reaches "loud event".
    TCommand<IListener> command(&recorder, &IListener::OnEvent);
    command.Execute();
    // The derived recorder has no OnValue of its own, so the override found here is the one in
    // CRecorder, which logs "value 2".
    TArgCommand<IValueListener, int> valueCommand(&recorder, &IValueListener::OnValue);
    valueCommand.Execute(2);
    EXPECT_EQ(log, (Log{"loud event", "value 2"}));
}

TEST(CommandTest, ConstCommandsCallConstMembersOfAConstantOwner)
{
    Log log;
    const CRecorder recorder(log);
    TConstCommand<CRecorder> command(&recorder, &CRecorder::Inspect);
    TConstArgCommand<CRecorder, int> argCommand(&recorder, &CRecorder::InspectValue);
    ICommand& asCommand = command;
    TIArgCommand<int>& asArgCommand = argCommand;
    asCommand.Execute();
    asArgCommand.Execute(8);
    EXPECT_EQ(log, (Log{"inspect", "inspect 8"}));
}

TEST(CommandTest, ArgCommandPassesItsArgument)
{
    Log log;
    CRecorder recorder(log);
    TArgCommand<CRecorder, const std::string&> command(&recorder, &CRecorder::OnText);
    TIArgCommand<const std::string&>& asCommand = command;
    // The literal becomes a temporary string that lives to the end of this statement, long enough
    // because the command runs within it.
    asCommand.Execute("gain");
    EXPECT_EQ(log, (Log{"text gain"}));
}

TEST(CommandTest, ArgCommandWithoutOwnerOrMemberDoesNothing)
{
    Log log;
    CRecorder recorder(log);
    const struct
    {
        const char* name;
        CRecorder* owner;
        void (CRecorder::*member)(int);
    } kCases[] = {
        {"null owner", nullptr, &CRecorder::OnValue},
        {"null member", &recorder, nullptr},
        {"both null", nullptr, nullptr},
    };
    // The rows share one log that is never cleared, so a call made by an earlier row would also
    // fail the later ones.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        TArgCommand<CRecorder, int> command(c.owner, c.member);
        command.Execute(1);
        // The same inert command must stay inert when it is run through the wrapper, which
        // supplies the argument itself.
        TArgCommandWrapper<TArgCommand<CRecorder, int>> wrapper(command, 1);
        wrapper.Execute();
        EXPECT_TRUE(log.empty());
    }
}

// The wrapper runs after its caller's values are gone: "pan" is a temporary string.
TEST(CommandTest, WrapperRunsTheArgCommandWithTheStoredArgument)
{
    Log log;
    CRecorder recorder(log);
    int value = 5;
    TArgCommandWrapper<TArgCommand<CRecorder, int>> wrapper(&recorder, &CRecorder::OnValue, value);
    // Changed after the wrapper was built: both runs must still log 5, which shows that the
    // wrapper holds its own copy and not a reference to this variable.
    value = 6;
    ICommand& asCommand = wrapper;
    asCommand.Execute();
    asCommand.Execute();
    // Here the wrapper is built from a finished command instead of an owner and a member. That
    // command is a temporary too and is gone when textWrapper runs.
    TArgCommandWrapper<TArgCommand<CRecorder, const std::string&>> textWrapper(
        TArgCommand<CRecorder, const std::string&>(&recorder, &CRecorder::OnText), "pan");
    textWrapper.Execute();
    // A listener cannot be copied: the wrapper keeps the reference and calls the listener itself.
    Log listenerLog;
    CLoudRecorder listener(listenerLog);
    TArgCommandWrapper<TArgCommand<CRecorder, IListener&>> notifyWrapper(
        &recorder, &CRecorder::Notify, listener);
    notifyWrapper.Execute();
    EXPECT_EQ(log, (Log{"value 5", "value 5", "text pan"}));
    EXPECT_EQ(listenerLog, (Log{"loud event"}));
}

TEST(CommandTest, ReturnCommandsReturnTheMembersResult)
{
    Log log;
    CRecorder recorder(log);
    TReturnCommand<CRecorder, bool> accepting(&recorder, &CRecorder::IsAccepting);
    TIReturnCommand<bool>& asAccepting = accepting;
    EXPECT_TRUE(asAccepting.Execute());
    // The second run must give the new answer, so the member has to be called on each Execute and
    // its result not kept from the first.
    recorder.isAccepting = false;
    EXPECT_FALSE(asAccepting.Execute());

    const struct
    {
        const char* name;
        bool isAccepted;
    } kCases[] = {
        {"knob", true},
        {"slider", false},
        {"", false},
    };
    TArgReturnCommand<CRecorder, bool, const std::string&> accepts(&recorder, &CRecorder::Accepts);
    TIArgReturnCommand<bool, const std::string&>& asAccepts = accepts;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asAccepts.Execute(c.name), c.isAccepted);
    }
}

} // namespace
