// The relaying provider: its listeners follow the source it is given, and it leaves its source
// clean when it is switched or destroyed.
#include "Mirren/Core/EventProviderWrapper.h"

#include "Mirren/Core/Command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace
{

using Mirren::Core::CEventProvider;
using Mirren::Core::CEventProviderWrapper;
using Mirren::Core::ICommand;

class CListener : public ICommand
{
public:
    CListener(std::string name, std::string& log) : name(std::move(name)), log(log) {}
    void Execute() override { log += log.empty() ? name : " " + name; }

private:
    const std::string name;
    std::string& log;
};

std::string NotifyAndTakeLog(CEventProvider& provider, std::string& log)
{
    log.clear();
    provider.Notify();
    return log;
}

TEST(EventProviderWrapperTest, ListenersFollowTheSwitchedSource)
{
    std::string log;
    CEventProvider x;
    CEventProvider y;
    CEventProviderWrapper wrapper;
    CListener listener("W", log);
    wrapper.AddListener(listener);
    EXPECT_EQ(NotifyAndTakeLog(x, log), "");
    wrapper.SetSource(&x);
    EXPECT_EQ(NotifyAndTakeLog(x, log), "W");
    wrapper.SetSource(&y);
    EXPECT_EQ(NotifyAndTakeLog(x, log), "");
    EXPECT_EQ(NotifyAndTakeLog(y, log), "W");
    wrapper.SetSource(nullptr);
    EXPECT_EQ(NotifyAndTakeLog(y, log), "");
}

TEST(EventProviderWrapperTest, SettingTheSameSourceAgainMovesTheRelayToTheEnd)
{
    std::string log;
    CEventProvider source;
    CEventProviderWrapper wrapper;
    CListener relayed("W", log);
    CListener direct("S", log);
    wrapper.AddListener(relayed);
    wrapper.SetSource(&source);
    source.AddListener(direct);
    EXPECT_EQ(NotifyAndTakeLog(source, log), "W S");
    wrapper.SetSource(&source);
    EXPECT_EQ(NotifyAndTakeLog(source, log), "S W");
}

TEST(EventProviderWrapperTest, DestroyedWrapperLeavesItsSource)
{
    std::string log;
    CEventProvider source;
    CListener direct("S", log);
    CListener relayed("W", log);
    std::optional<CEventProviderWrapper> wrapper(std::in_place);
    wrapper->AddListener(relayed);
    wrapper->SetSource(&source);
    source.AddListener(direct);
    EXPECT_EQ(NotifyAndTakeLog(source, log), "W S");
    wrapper.reset();
    EXPECT_EQ(NotifyAndTakeLog(source, log), "S");
}

} // namespace
