// A member call packed with its argument: it runs later with the argument as it was given, as
// often as it is executed, and is not made without an object and a member.
#include "Mirren/System/AsyncCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::System
{
namespace
{

class CRecorder
{
public:
    void Record(const std::string& text) { records.push_back(text); }
    std::vector<std::string> records;
};

TEST(AsyncCommandTest, RunsTheMemberWithACopyOfTheArgumentEachTime)
{
    CRecorder recorder;
    std::string text = "close";
    const std::unique_ptr<Core::ICommand> command =
        TAsyncCommand<CRecorder, const std::string&>::Create(&recorder, text, &CRecorder::Record);
    ASSERT_NE(command, nullptr);
    // The caller's text may be gone or changed by the time the command runs.
    text = "changed";
    EXPECT_TRUE(recorder.records.empty());
    command->Execute();
    command->Execute();
    EXPECT_EQ(recorder.records, (std::vector<std::string>{"close", "close"}));
}

TEST(AsyncCommandTest, IsNotMadeWithoutObjectOrMember)
{
    CRecorder recorder;
    using Command = TAsyncCommand<CRecorder, const std::string&>;
    EXPECT_EQ(Command::Create(nullptr, "x", &CRecorder::Record), nullptr);
    EXPECT_EQ(Command::Create(&recorder, "x", nullptr), nullptr);
}

} // namespace
} // namespace Mirren::System
