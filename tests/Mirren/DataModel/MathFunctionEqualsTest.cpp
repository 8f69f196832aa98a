// Curve and surface values notify for every other function object, never for the one they hold,
// and hold, and hand out, clones of what they are given.
#include "Mirren/DataModel/MathFunctionEquals.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueFactory.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace
{

using Mirren::Core::CEventProvider;
using Mirren::Core::ICommand;
using Mirren::Core::TIValueFactory;
using Mirren::Core::TValue;
using Mirren::Core::TValueFactory;
using Mirren::DataModel::Objects::MathBinaryFunctionEquals;
using Mirren::DataModel::Objects::MathFunctionEquals;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IFunction;
using Mirren::Serialization::IReadDataStream;
using Mirren::Serialization::IWriteDataStream;

using CCurveValue = TValue<const IFunction&, CEventProvider, MathFunctionEquals>;

class CCallback : public ICommand
{
public:
    explicit CCallback(std::function<void()> run) : run(std::move(run)) {}
    void Execute() override { run(); }

private:
    std::function<void()> run;
};

struct SCounters
{
    int clones = 0;
    int deletions = 0;
};

// y = slope * x, counting its clones and deletions.
class CLine : public IFunction
{
public:
    CLine(double slope, SCounters& counters) : slope(slope), counters(counters) {}
    ~CLine() override { ++counters.deletions; }

    double Evaluate(double x) const override { return slope * x; }
    // Never stored: these objects exist to count copies.
    const char* GetTypeId() const override { return nullptr; }
    bool Serialize(IWriteDataStream&) const override { return true; }
    bool DeSerialize(IReadDataStream&) override { return true; }

    IFunction* Clone() const override
    {
        ++counters.clones;
        return new CLine(slope, counters);
    }

private:
    const double slope;
    SCounters& counters;
};

// z = x * y + offset, counting its clones and deletions.
class CSaddle : public IBinaryFunction
{
public:
    CSaddle(double offset, SCounters& counters) : offset(offset), counters(counters) {}
    ~CSaddle() override { ++counters.deletions; }

    double Evaluate(double x, double y) const override { return x * y + offset; }
    const char* GetTypeId() const override { return nullptr; }
    bool Serialize(IWriteDataStream&) const override { return true; }
    bool DeSerialize(IReadDataStream&) override { return true; }

    IBinaryFunction* Clone() const override
    {
        ++counters.clones;
        return new CSaddle(offset, counters);
    }

private:
    const double offset;
    SCounters& counters;
};

TEST(MathFunctionEqualsTest, CurveNotifiesForEveryOtherObjectAndHoldsAClone)
{
    SCounters counters;
    CLine line(3.0, counters);
    CLine sameShape(3.0, counters);
    CLine steeper(5.0, counters);
    {
        CCurveValue value;
        int notifications = 0;
        double seenAtTwo = 0.0;
        CCallback reader(
            [&]
            {
                ++notifications;
                seenAtTwo = value.GetValue().Evaluate(2.0);
            });
        value.GetValueChangedEvent().AddListener(reader);

        value.SetValue(line);
        EXPECT_EQ(notifications, 1);
        EXPECT_EQ(counters.clones, 1);
        EXPECT_NE(&value.GetValue(), &line);
        EXPECT_EQ(seenAtTwo, 6.0);

        const IFunction* const held = &value.GetValue();
        value.SetValue(*held);
        EXPECT_EQ(notifications, 1);
        EXPECT_EQ(counters.clones, 1);

        value.SetValue(sameShape);
        EXPECT_EQ(notifications, 2);
        EXPECT_EQ(counters.clones, 2);
        EXPECT_EQ(counters.deletions, 1); // the first clone
        EXPECT_NE(&value.GetValue(), &sameShape);

        value.SetValue(steeper);
        EXPECT_EQ(notifications, 3);
        EXPECT_EQ(seenAtTwo, 10.0);
        EXPECT_EQ(counters.deletions, 2);
    }
    EXPECT_EQ(counters.clones, 3);
    EXPECT_EQ(counters.deletions, 3); // every clone, the last one with the value
}

TEST(MathFunctionEqualsTest, SurfaceNotifiesForEveryOtherObjectAndHoldsAClone)
{
    SCounters counters;
    CSaddle surface(1.0, counters);
    CSaddle sameShape(1.0, counters);
    {
        TValue<const IBinaryFunction&, CEventProvider, MathBinaryFunctionEquals> value;
        int notifications = 0;
        CCallback counter([&] { ++notifications; });
        value.GetValueChangedEvent().AddListener(counter);
        value.SetValue(surface);
        value.SetValue(value.GetValue());
        EXPECT_EQ(notifications, 1);
        EXPECT_EQ(value.GetValue().Evaluate(2.0, 3.0), 7.0);
        value.SetValue(sameShape);
        EXPECT_EQ(notifications, 2);
        EXPECT_NE(&value.GetValue(), &sameShape);
    }
    EXPECT_EQ(counters.clones, 2);
    EXPECT_EQ(counters.deletions, 2);
}

TEST(MathFunctionEqualsTest, CurveFactoryHandsOutClones)
{
    SCounters counters;
    CLine line(2.0, counters);
    TValueFactory<const IFunction&, CEventProvider, MathFunctionEquals> value;
    TIValueFactory<const IFunction&>& factory = value;
    EXPECT_EQ(factory.CreateValue(), nullptr);
    int notifications = 0;
    CCallback counter([&] { ++notifications; });
    factory.GetValueChangedEvent().AddListener(counter);
    factory.SetValue(line);
    EXPECT_EQ(notifications, 1);
    const std::unique_ptr<IFunction> copy(factory.CreateValue());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &value.GetValue());
    EXPECT_EQ(copy->Evaluate(4.0), 8.0);
    EXPECT_EQ(counters.clones, 2);
}

} // namespace
