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

// Checks a provider that passes on the notifications of another one. Listeners are added to the
// wrapper, SetSource connects it to a provider, and each test notifies the source, not the
// wrapper, and reads from a shared log who ran and in what order. Listeners named "W" sit behind
// the wrapper, those named "S" directly on the source.
class CEventProviderWrapperListener : public ICommand
{
public:
    CEventProviderWrapperListener(std::string name, std::string& log)
        : name(std::move(name)), log(log)
    {
    }
    void Execute() override { log += log.empty() ? name : " " + name; }

private:
    const std::string name;
    std::string& log;
};

std::string EventProviderWrapperNotifyAndTakeLog(CEventProvider& provider, std::string& log)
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
    CEventProviderWrapperListener listener("W", log);
    wrapper.AddListener(listener);
    // The listener is already registered, but without a source the wrapper has nothing to relay.
    EXPECT_EQ(EventProviderWrapperNotifyAndTakeLog(x, log), "");
    wrapper.SetSource(&x);
    EXPECT_EQ(EventProviderWrapperNotifyAndTakeLog(x, log), "W");
    wrapper.SetSource(&y);
    // Switching must also withdraw from the old source; otherwise x would still reach W.
    EXPECT_EQ(EventProviderWrapperNotifyAndTakeLog(x, log), "");
    EXPECT_EQ(EventProviderWrapperNotifyAndTakeLog(y, log), "W");
    wrapper.SetSource(nullptr);
    EXPECT_EQ(EventProviderWrapperNotifyAndTakeLog(y, log), "");
}

TEST(EventProviderWrapperTest, SettingTheSameSourceAgainMovesTheRelayToTheEnd)
{
    std::string log;
    CEventProvider source;
    CEventProviderWrapper wrapper;
    CEventProviderWrapperListener relayed("W", log);
    CEventProviderWrapperListener direct("S", log);
    wrapper.AddListener(relayed);
    wrapper.SetSource(&source);
    source.AddListener(direct);
    EXPECT_EQ(EventProviderWrapperNotifyAndTakeLog(source, log), "W S");
    // Setting a source removes the relay and registers it anew even if the source is the same, so
    // it lands behind the direct listener and "W S" becomes "S W".
    wrapper.SetSource(&source);
    EXPECT_EQ(EventProviderWrapperNotifyAndTakeLog(source, log), "S W");
}

TEST(EventProviderWrapperTest, DestroyedWrapperLeavesItsSource)
{
    std::string log;
    CEventProvider source;
    CEventProviderWrapperListener direct("S", log);
    CEventProviderWrapperListener relayed("W", log);
    // Held in an optional so that the test can destroy the wrapper while the source lives on; it
    // is constructed in place and never moved.
    std::optional<CEventProviderWrapper> wrapper(std::in_place);
    wrapper->AddListener(relayed);
    wrapper->SetSource(&source);
    source.AddListener(direct);
    EXPECT_EQ(EventProviderWrapperNotifyAndTakeLog(source, log), "W S");
    wrapper.reset();
    // A relay left behind would be called here after its wrapper is gone; only the direct listener
    // may answer.
    EXPECT_EQ(EventProviderWrapperNotifyAndTakeLog(source, log), "S");
}

} // namespace
