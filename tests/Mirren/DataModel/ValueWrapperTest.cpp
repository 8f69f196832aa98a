// Value wrappers: a getter and a setter of any object shown as a parameter. Conversions both
// ways, writes from text limited to the description's range, the wrapper's own or the target's
// change event and capture, a missing target, and the creation functions' copy of the
// description.
#include "Mirren/DataModel/CaptureValueWrapper.h"

#include "CaptureProbes.h"

#include "Mirren/DataModel/ControlValueWrappers.h"
#include "Mirren/DataModel/DefaultGetValueConverter.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Objects::CParamInfo;
using Objects::IConstParamInfo;
using Testing::CEventCounter;

// NaN answers false to an ordering comparison with any number, so a limit check made of < and >
// alone lets it through. That is why the conversion tables give it a row of its own.
constexpr double kValueWrapperNaN = std::numeric_limits<double>::quiet_NaN();

// An object with an integer level and a flag, which tells of changes of the level only when it
// is given an event, and records every argument its setters receive.
class CLevelTarget
{
public:
    [[nodiscard]] int GetLevel() const { return level; }
    // The argument is recorded before the equality check, so a write that changes nothing still
    // shows in levelArguments. The event fires after level is stored, so a listener that calls
    // GetLevel gets the new value.
    void SetLevel(int newLevel)
    {
        levelArguments.push_back(newLevel);
        if (newLevel == level)
            return;
        level = newLevel;
        if (changed != nullptr)
            changed->Notify();
    }

    [[nodiscard]] bool IsOn() const { return isOn; }
    // Unlike SetLevel, this makes no equality check and tells no event.
    void SetOn(bool newIsOn)
    {
        onArguments.push_back(newIsOn);
        isOn = newIsOn;
    }

    int level = 0;
    bool isOn = false;
    // Borrowed, not owned: it must live as long as SetLevel may be called. Null makes the target
    // silent, which is the case where the wrapper has to notify by itself.
    Core::CEventProvider* changed = nullptr;
    std::vector<int> levelArguments;
    std::vector<bool> onArguments;
};

using CLevelWrapper = TCaptureValueWrapper<CLevelTarget, IConstParamInfo, CParamInfo, int, int,
                                           DefaultGetValueConverter<int, double, int>>;
using CConstLevelWrapper = TConstCaptureValueWrapper<CLevelTarget, IConstParamInfo, CParamInfo, int,
                                                     DefaultGetValueConverter<int, double, double>>;
using COnWrapper = TCaptureValueWrapper<CLevelTarget, IConstParamInfo, CParamInfo, bool, bool,
                                        DefaultGetValueConverter<bool, double, bool>>;

// An integer level from 0 to 10, default 3, in milliseconds.
CParamInfo LevelInfo()
{
    // The default of 3 differs from both ends of the range and from the target's initial level of
    // 0, so a test that reads 3 knows that it came from the description.
    return CParamInfo(Objects::kParamTypeInteger, 0.0, 10.0, 3.0, "level", "ms");
}

// target may be null. With a null changed or capture the wrapper uses an event or capture of its
// own; otherwise it borrows the given one, which the caller must keep alive longer than the
// wrapper.
std::unique_ptr<CLevelWrapper> MakeLevelWrapper(CLevelTarget* target,
                                                Core::IEventProvider* changed = nullptr,
                                                Core::ICapture* capture = nullptr)
{
    auto wrapper = std::make_unique<CLevelWrapper>(target, &CLevelTarget::GetLevel,
                                                   &CLevelTarget::SetLevel, changed, capture);
    // This description ends with the function, yet the tests go on using its range, unit and
    // default through the wrapper, so CopyFrom must leave nothing that points back at it.
    const CParamInfo info = LevelInfo();
    wrapper->GetWritableInfo().CopyFrom(&info);
    return wrapper;
}

TEST(ValueWrapperTest, WritingANumberToAnIntegerTruncatesTowardZeroAndSaturates)
{
    using Converter = DefaultGetValueConverter<int, double, int>;
    // -1.5 giving -1 tells truncation from rounding down, which would give -2. The two rows just
    // past the ends, 2147483647.5 and -2147483648.7, give the same limit whether they are
    // truncated or saturated.
    const struct
    {
        double written;
        int passed;
    } kCases[] = {
        {2.9, 2},
        {-1.5, -1},
        {-0.9, 0},
        {7.0, 7},
        // An integer has no NaN and no room beyond its range: converting those is undefined.
        {kValueWrapperNaN, 0},
        {1e12, std::numeric_limits<int>::max()},
        {-1e12, std::numeric_limits<int>::min()},
        {2147483647.5, std::numeric_limits<int>::max()},
        {-2147483648.7, std::numeric_limits<int>::min()},
    };
    for (const auto& c : kCases)
    {
        // The trace adds the input to a failure message, which otherwise would not say which row
        // failed.
        SCOPED_TRACE(c.written);
        EXPECT_EQ(Converter::Write(c.written), c.passed);
    }
}

TEST(ValueWrapperTest, WritingANumberToA64BitIntegerKeepsItsFullRange)
{
    using Converter = DefaultGetValueConverter<std::int64_t, double, std::int64_t>;
    // The highest 64-bit value, 2^63 - 1, has no exact double: converted, it becomes 2^63. A check
    // for "greater than the maximum" made in doubles would therefore let 2^63 itself through to an
    // undefined conversion, so that value needs its own row.
    const struct
    {
        double written;
        std::int64_t passed;
    } kCases[] = {
        {4611686018427387904.0, INT64_C(4611686018427387904)}, // 2^62, beyond any 32-bit value
        {-3.99, -3},
        {9.3e18, std::numeric_limits<std::int64_t>::max()},
        // 2^63 itself is one past the highest value.
        {9223372036854775808.0, std::numeric_limits<std::int64_t>::max()},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {-1e19, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(Converter::Write(c.written), c.passed);
    }
    // 48000000000 does not fit in 32 bits but lies well below 2^53, so a double holds it exactly
    // and the comparison needs no tolerance.
    EXPECT_EQ(Converter::Read(INT64_C(48000000000)), 48000000000.0);
}

TEST(ValueWrapperTest, AnyNumberButZeroSwitchesOnAndAFlagReadsAsZeroOrOne)
{
    using Converter = DefaultGetValueConverter<bool, double, bool>;
    // The number has to be compared with zero, not truncated first: 0.3 and 1e-300 would truncate
    // to 0 and switch off. NaN is unequal to zero and so switches on, while -0.0 equals zero and
    // switches off.
    const struct
    {
        double written;
        bool passed;
    } kCases[] = {
        {0.3, true},  {-1.0, true},  {1e-300, true}, {kValueWrapperNaN, true},
        {0.0, false}, {-0.0, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(Converter::Write(c.written), c.passed);
    }
    EXPECT_EQ(Converter::Read(true), 1.0);
    EXPECT_EQ(Converter::Read(false), 0.0);
}

TEST(ValueWrapperTest, WritesReachTheSetterConvertedAndUnlimitedAndReadsCallTheGetter)
{
    CLevelTarget target;
    const auto wrapper = MakeLevelWrapper(&target);

    wrapper->SetValue(2.9);
    wrapper->SetValue(-1.5);
    // A plain write is not limited to the description's range (0 to 10).
    wrapper->SetValue(25.0);
    EXPECT_EQ(target.levelArguments, (std::vector<int>{2, -1, 25}));

    // The level is changed behind the wrapper's back. Reading 6, not the 25 written last, shows
    // that the wrapper keeps no value of its own.
    target.level = 6;
    EXPECT_EQ(wrapper->GetValue(), 6.0);

    // No description is copied into this wrapper, so plain writes and reads must work without one.
    COnWrapper onWrapper(&target, &CLevelTarget::IsOn, &CLevelTarget::SetOn, nullptr, nullptr);
    onWrapper.SetValue(0.3);
    EXPECT_EQ(target.onArguments, (std::vector<bool>{true}));
    // 0.3 was written but 1 comes back, because the read goes through the flag and not through the
    // number written.
    EXPECT_EQ(onWrapper.GetValue(), 1.0);
    onWrapper.SetValue(0.0);
    EXPECT_EQ(onWrapper.GetValue(), 0.0);
}

TEST(ValueWrapperTest, TextIsReadWithTheDescriptionAndLimitedToItsRange)
{
    // passed lists the setter's expected calls, so an empty list means that the text was refused
    // and the setter was not called at all. "25" is limited to 10 and "-3" to 0, while "7.8 ms"
    // loses its unit and is then truncated to 7.
    const struct
    {
        const char* text;
        std::vector<int> passed;
    } kCases[] = {
        {"4", {4}},  {"25", {10}}, {"-3", {0}},   {"7.8 ms", {7}},
        {"abc", {}}, {"", {}},     {nullptr, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        // Each row gets a fresh target and wrapper, so neither recorded arguments nor event counts
        // carry over from the row before.
        CLevelTarget target;
        const auto wrapper = MakeLevelWrapper(&target);
        CEventCounter changed(wrapper->GetValueChangedEvent());

        wrapper->SetValueFromText(c.text);

        EXPECT_EQ(target.levelArguments, c.passed);
        // The wrapper owns its event here: it fires for each write and only for a write.
        EXPECT_EQ(changed.GetCount(), static_cast<int>(c.passed.size()));
    }
}

TEST(ValueWrapperTest, TextIsRefusedWhenTheDescriptionHasNoConverter)
{
    CLevelTarget target;
    const auto wrapper = MakeLevelWrapper(&target);
    // The text below is the same "4" that reaches the setter when the converter is in place, so
    // the refusal can only come from its removal.
    wrapper->GetWritableInfo().SetValueToText(nullptr, false);

    wrapper->SetValueFromText("4");

    EXPECT_TRUE(target.levelArguments.empty());
}

TEST(ValueWrapperTest, TheOwnEventFiresOnEveryWriteAndATargetsEventIsLeftToTheTarget)
{
    CLevelTarget ownTarget;
    const auto own = MakeLevelWrapper(&ownTarget);
    CEventCounter ownChanged(own->GetValueChangedEvent());
    own->SetValue(4.0);
    own->SetValue(4.0);
    // The target has no event: the wrapper cannot know whether the value moved.
    EXPECT_EQ(ownChanged.GetCount(), 2);

    // Declared before the wrapper and the counter that refer to it, so it is destroyed after them.
    Core::CEventProvider targetEvent;
    CLevelTarget target;
    // The target and the wrapper must share one event: the wrapper leaves notifying to the target,
    // so with two different events its listeners would hear nothing.
    target.changed = &targetEvent;
    const auto borrowing = MakeLevelWrapper(&target, &targetEvent);
    EXPECT_EQ(&borrowing->GetValueChangedEvent(), &targetEvent);
    CEventCounter changed(borrowing->GetValueChangedEvent());
    // The first write moves the level from 0 to 4 and notifies, the second finds it equal and
    // stays silent, and the direct SetLevel(5) notifies again, which makes 2. A wrapper that also
    // fired for its own writes would bring the count to 4.
    borrowing->SetValue(4.0);
    borrowing->SetValue(4.0);
    target.SetLevel(5);
    // Once per real change, all from the target.
    EXPECT_EQ(changed.GetCount(), 2);
}

TEST(ValueWrapperTest, GesturesGoToTheOwnCaptureOrToTheGivenOneWhichOutlivesTheWrapper)
{
    CLevelTarget target;
    {
        const auto own = MakeLevelWrapper(&target);
        CEventCounter begun(own->GetBeginCaptureEvent());
        CEventCounter ended(own->GetEndCaptureEvent());
        // Begins are not counted: the second one fires nothing, and a single EndCapture ends the
        // gesture.
        own->BeginCapture();
        own->BeginCapture();
        EXPECT_TRUE(own->IsCaptured());
        own->EndCapture();
        EXPECT_FALSE(own->IsCaptured());
        EXPECT_EQ(begun.GetCount(), 1);
        EXPECT_EQ(ended.GetCount(), 1);
    }

    // Declared outside the inner block so that it outlives both wrappers that borrow it.
    Core::CCapture given;
    CEventCounter begun(given.GetBeginCaptureEvent());
    {
        const auto borrowing = MakeLevelWrapper(&target, nullptr, &given);
        EXPECT_EQ(&borrowing->GetBeginCaptureEvent(), &given.GetBeginCaptureEvent());
        EXPECT_EQ(&borrowing->GetEndCaptureEvent(), &given.GetEndCaptureEvent());
        borrowing->BeginCapture();
        EXPECT_TRUE(given.IsCaptured());

        // A read-only wrapper reports the state of the capture it is given.
        const CConstLevelWrapper reader(&target, &CLevelTarget::GetLevel, nullptr, &given);
        // The reader began nothing itself; it sees the gesture begun through the other wrapper
        // because both share the given capture.
        EXPECT_TRUE(reader.IsCaptured());
    }
    // The wrappers are gone; the given capture was not theirs to delete.
    given.EndCapture();
    EXPECT_FALSE(given.IsCaptured());
    EXPECT_EQ(begun.GetCount(), 1);
}

TEST(ValueWrapperTest, WithoutATargetTheDefaultIsReadAndAWriteOnlyNotifies)
{
    const auto wrapper = MakeLevelWrapper(nullptr);
    CEventCounter changed(wrapper->GetValueChangedEvent());

    EXPECT_EQ(wrapper->GetValue(), 3.0);
    // Neither 8 nor the 9 from text is kept anywhere, so the value still reads 3 afterwards, but
    // each write notifies once, which makes the count of 2.
    wrapper->SetValue(8.0);
    wrapper->SetValueFromText("9");

    EXPECT_EQ(wrapper->GetValue(), 3.0);
    EXPECT_EQ(changed.GetCount(), 2);
    // The caller owns the returned array, and the array form of unique_ptr frees it with delete[].
    const std::unique_ptr<const char[]> text(wrapper->GetValueAsText());
    EXPECT_STREQ(text.get(), "3 ms");
}

TEST(ValueWrapperTest, TheTextShowsTheGettersValueThroughTheDescription)
{
    CLevelTarget target;
    // 12 lies above the description's maximum of 10: the range limits text that is written, not a
    // value that is shown.
    target.level = 12;
    const auto wrapper = MakeLevelWrapper(&target);

    const std::unique_ptr<const char[]> text(wrapper->GetValueAsText());

    EXPECT_STREQ(text.get(), "12 ms");
}

TEST(ValueWrapperTest, CreationCopiesTheDescriptionWhichThenLivesOnItsOwn)
{
    CLevelTarget target;
    // A level of 2, unlike the default of 3, shows that the created wrappers read the target.
    target.level = 2;
    auto info = std::make_unique<CParamInfo>(LevelInfo());

    const std::unique_ptr<IParamObject> writable(CreateCaptureValueWrapper<CLevelWrapper>(
        &target, *info, &CLevelTarget::GetLevel, &CLevelTarget::SetLevel, nullptr, nullptr));
    const std::unique_ptr<IConstParamObject> readOnly(
        CreateConstCaptureValueWrapper<CConstLevelWrapper>(&target, *info, &CLevelTarget::GetLevel,
                                                           nullptr, nullptr));
    // The source is destroyed before any check, so a wrapper that had kept a pointer to it would
    // now read freed memory.
    info.reset();

    const IConstParamObject* const wrappers[] = {writable.get(), readOnly.get()};
    for (const IConstParamObject* wrapper : wrappers)
    {
        const IConstParamInfo& copied = wrapper->GetInfo();
        EXPECT_STREQ(copied.GetName(), "level");
        EXPECT_STREQ(copied.GetUnit(), "ms");
        EXPECT_EQ(copied.GetType(), Objects::kParamTypeInteger);
        EXPECT_EQ(copied.GetMax(), 10.0);
        EXPECT_EQ(copied.GetDefault(), 3.0);
        EXPECT_EQ(wrapper->GetValue(), 2.0);
    }
    // 40 arrives as 10, so the copied maximum is also used for writing and not just reported by
    // GetInfo.
    writable->SetValueFromText("40");
    EXPECT_EQ(target.levelArguments, (std::vector<int>{10}));
}

TEST(ValueWrapperTest, ANewWrapperIsDescribedAsARealParameterAtZero)
{
    // No description is copied in here, so the checks see what the constructor itself sets up.
    const CConstLevelWrapper wrapper(nullptr, &CLevelTarget::GetLevel, nullptr, nullptr);

    const IConstParamInfo& info = wrapper.GetInfo();
    EXPECT_EQ(info.GetType(), Objects::kParamTypeReal);
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetMax(), 0.0);
    EXPECT_EQ(info.GetDefault(), 0.0);
    EXPECT_EQ(&wrapper.GetConstInfo(), &info);
}

} // namespace
} // namespace Mirren::DataModel
