// The merging provider: either source reaches its listeners, and it leaves both sources when it
// is destroyed.
#include "Mirren/CoreUtilities/EventProviderMux.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace
{

using Mirren::Core::CEventProvider;
using Mirren::Core::ICommand;
using Mirren::CoreUtilities::CEventProviderMux;

// Appends its name to a log shared by several listeners, so the text shows who was called, how
// often and in which order.
class CListener : public ICommand
{
public:
    CListener(std::string name, std::string& log) : name(std::move(name)), log(log) {}
    void Execute() override { log += log.empty() ? name : " " + name; }

private:
    const std::string name;
    std::string& log;
};

// Clears the log first, so the result holds the calls of this one notification only.
std::string NotifyAndTakeLog(CEventProvider& provider, std::string& log)
{
    log.clear();
    provider.Notify();
    return log;
}

TEST(EventProviderMuxTest, EitherSourceNotifiesTheMuxListenersOnce)
{
    std::string log;
    CEventProvider first;
    CEventProvider second;
    CEventProviderMux mux(&first, &second);
    CListener listener("M", log);
    mux.AddListener(listener);
    EXPECT_EQ(NotifyAndTakeLog(first, log), "M");
    EXPECT_EQ(NotifyAndTakeLog(second, log), "M");
    // The mux is a provider itself and can be notified directly, without going through a source.
    EXPECT_EQ(NotifyAndTakeLog(mux, log), "M");
}

TEST(EventProviderMuxTest, DestroyedMuxLeavesBothSources)
{
    std::string log;
    CEventProvider first;
    CEventProvider second;
    CListener onFirst("A", log);
    CListener onSecond("B", log);
    CListener merged("M", log);
    // The optional lets the test destroy the mux at a chosen moment, while both sources live on.
    std::optional<CEventProviderMux> mux(std::in_place, &first, &second);
    mux->AddListener(merged);
    first.AddListener(onFirst);
    second.AddListener(onSecond);
    // The mux joined the source in its constructor, before A was added, so M comes first.
    EXPECT_EQ(NotifyAndTakeLog(first, log), "M A");
    mux.reset();
    // A mux still registered here would be called after its destruction.
    EXPECT_EQ(NotifyAndTakeLog(first, log), "A");
    EXPECT_EQ(NotifyAndTakeLog(second, log), "B");
}

TEST(EventProviderMuxTest, MissingSourceLeavesTheOtherWorking)
{
    std::string log;
    CEventProvider source;
    // A null source is skipped, and the mux still listens to the other one.
    CEventProviderMux mux(nullptr, &source);
    CListener listener("M", log);
    mux.AddListener(listener);
    EXPECT_EQ(NotifyAndTakeLog(source, log), "M");
}

} // namespace
