// Observable values notify only on a real change under their equality policy, hold their own
// copies of texts, and let listeners read the new value.
#include "Mirren/Core/Value.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/Core/ValueFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{

using Mirren::Core::CEventProvider;
using Mirren::Core::DefaultEqualFunctor;
using Mirren::Core::ICommand;
using Mirren::Core::ParamFloatEquals;
using Mirren::Core::StringEqualFunctor;
using Mirren::Core::TIValue;
using Mirren::Core::TIValueFactory;
using Mirren::Core::TValue;
using Mirren::Core::TValueFactory;

using CTextValue = TValue<const char*, CEventProvider, StringEqualFunctor>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class CCallback : public ICommand
{
public:
    explicit CCallback(std::function<void()> run) : run(std::move(run)) {}
    void Execute() override { run(); }

private:
    std::function<void()> run;
};

// Sets each step's value and checks whether it notified and what the value then holds, as read
// by the caller and by a listener during the notification.
template<typename T>
struct SStep
{
    T set;
    bool notifies;
    T held;
};

template<typename T, typename Value, size_t N>
void ExpectSteps(Value& value, const SStep<T> (&steps)[N])
{
    std::vector<T> seen;
    CCallback reader([&] { seen.push_back(value.GetValue()); });
    value.GetValueChangedEvent().AddListener(reader);
    for (size_t i = 0; i < N; ++i)
    {
        SCOPED_TRACE(i);
        const SStep<T>& step = steps[i];
        const size_t before = seen.size();
        value.SetValue(step.set);
        EXPECT_EQ(seen.size() - before, step.notifies ? 1u : 0u);
        EXPECT_EQ(value.GetValue(), step.held);
        if constexpr (std::is_floating_point_v<T>)
        {
            EXPECT_EQ(std::signbit(value.GetValue()), std::signbit(step.held));
        }
        if (step.notifies && !seen.empty())
        {
            EXPECT_EQ(seen.back(), step.held);
        }
    }
    value.GetValueChangedEvent().RemoveListener(reader);
}

template<typename Equals>
void ExpectDoubleSteps()
{
    TValue<double, CEventProvider, Equals> value;
    const SStep<double> kSteps[] = {
        {0.0, true, 0.0},   // the first set notifies whatever the value
        {0.0, false, 0.0},  // the same value
        {-0.0, false, 0.0}, // equal to 0.0: neither stored nor notified
        {1.0, true, 1.0},   // a change
        {kNaN, false, 1.0}, // a NaN equals everything and is never stored
        {1.0, false, 1.0},  // the value the NaN left in place
        {-2.5, true, -2.5}, // a change
    };
    ExpectSteps(value, kSteps);
}

TEST(ValueTest, DoubleNotifiesOnlyOnARealChange)
{
    {
        SCOPED_TRACE("ParamFloatEquals");
        ExpectDoubleSteps<ParamFloatEquals>();
    }
    {
        SCOPED_TRACE("DefaultEqualFunctor<double>");
        ExpectDoubleSteps<DefaultEqualFunctor<double>>();
    }
}

TEST(ValueTest, BoolFromAnInitialValueNotifiesOnlyOnAChange)
{
    TValue<bool, CEventProvider, DefaultEqualFunctor<bool>> value(true);
    EXPECT_TRUE(value.GetValue());
    const SStep<bool> kSteps[] = {
        {true, false, true},
        {false, true, false},
        {false, false, false},
        {true, true, true},
    };
    ExpectSteps(value, kSteps);
}

TEST(ValueTest, IntWithoutInitialValueNotifiesOnItsFirstSet)
{
    TValue<int, CEventProvider, DefaultEqualFunctor<int>> value;
    const SStep<int> kSteps[] = {
        {0, true, 0},    // the first set notifies, even with the zero a new int would hold
        {0, false, 0},   // the same value
        {7, true, 7},    // a change
        {-7, true, -7},  // a change of sign
        {-7, false, -7}, // the same value
    };
    ExpectSteps(value, kSteps);
}

TEST(ValueTest, ListenerThatCorrectsTheValueIsFollowedOnlyByTheCorrectedValue)
{
    // The correction notifies again from inside the first notification; the nested walk runs the
    // listeners behind the corrector and ends the outer walk, so they never see the rejected 15.
    constexpr double kMax = 10.0;
    TValue<double, CEventProvider, ParamFloatEquals> value(0.0);
    std::vector<double> seen;
    CCallback clamp(
        [&]
        {
            if (value.GetValue() > kMax)
                value.SetValue(kMax);
        });
    CCallback reader([&] { seen.push_back(value.GetValue()); });
    value.GetValueChangedEvent().AddListener(clamp);
    value.GetValueChangedEvent().AddListener(reader);
    value.SetValue(15.0);
    EXPECT_EQ(value.GetValue(), kMax);
    EXPECT_EQ(seen, std::vector<double>{kMax});
}

TEST(ValueTest, TextHoldsItsOwnCopyAndComparesBytes)
{
    // Every step passes a fresh buffer, so equal bytes never come from the same pointer.
    const struct
    {
        const char* set;
        bool notifies;
        const char* held;
    } kSteps[] = {
        {"gain", true, "gain"},    // the first text
        {"gain", false, "gain"},   // the same bytes in another buffer
        {nullptr, true, nullptr},  // back to no text
        {nullptr, false, nullptr}, // null on null
        {"", true, ""},            // an empty text is not a null text
        {"pan", true, "pan"},      // a change
    };
    CTextValue value;
    EXPECT_EQ(value.GetValue(), nullptr);
    int notifications = 0;
    std::optional<std::string> seen;
    CCallback reader(
        [&]
        {
            ++notifications;
            const char* const text = value.GetValue();
            seen = text == nullptr ? std::nullopt : std::optional<std::string>(text);
        });
    value.GetValueChangedEvent().AddListener(reader);
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.set == nullptr ? "null" : step.set);
        const int before = notifications;
        {
            std::optional<std::string> buffer;
            if (step.set != nullptr)
                buffer = step.set;
            value.SetValue(buffer ? buffer->c_str() : nullptr);
            if (buffer)
            {
                EXPECT_NE(value.GetValue(), buffer->c_str());
            }
        }
        EXPECT_EQ(notifications - before, step.notifies ? 1 : 0);
        if (step.held == nullptr)
        {
            EXPECT_EQ(value.GetValue(), nullptr);
            continue;
        }
        ASSERT_NE(value.GetValue(), nullptr);
        EXPECT_STREQ(value.GetValue(), step.held);
        if (step.notifies)
        {
            EXPECT_EQ(seen, std::optional<std::string>(step.held));
        }
    }
}

TEST(ValueTest, TextStoredWithoutNotifyingAndFromItsOwnBytes)
{
    CTextValue value;
    int notifications = 0;
    CCallback counter([&] { ++notifications; });
    value.GetValueChangedEvent().AddListener(counter);
    value.SetValue("volume");
    EXPECT_EQ(notifications, 1);
    value.StoreValue("balance");
    EXPECT_EQ(notifications, 1);
    EXPECT_STREQ(value.GetValue(), "balance");
    value.SetValue("balance");
    EXPECT_EQ(notifications, 1);
    // A text taken from the held one is copied before the held one is released.
    value.SetValue(value.GetValue() + 1);
    EXPECT_EQ(notifications, 2);
    EXPECT_STREQ(value.GetValue(), "alance");
    value.StoreValue(value.GetValue() + 1);
    EXPECT_STREQ(value.GetValue(), "lance");
    value.StoreValue(nullptr);
    EXPECT_EQ(value.GetValue(), nullptr);
    EXPECT_EQ(notifications, 2);
}

TEST(ValueTest, TextFactoryHandsOutIndependentCopies)
{
    TValueFactory<const char*, CEventProvider, StringEqualFunctor> value;
    TIValueFactory<const char*>& factory = value;
    EXPECT_EQ(factory.CreateValue(), nullptr);
    int notifications = 0;
    CCallback counter([&] { ++notifications; });
    factory.GetValueChangedEvent().AddListener(counter);
    factory.SetValue("mix");
    static_cast<TIValue<const char*>&>(value).SetValue("mix");
    EXPECT_EQ(notifications, 1);
    const std::unique_ptr<char[]> copy(factory.CreateValue());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), value.GetValue());
    EXPECT_STREQ(copy.get(), "mix");
}

} // namespace
