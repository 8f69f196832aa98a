// The parameter forms of the value wrappers by the getter's type: flags, integers, enumerations,
// 64-bit integers, floats and doubles read as numbers and written back converted, and the text
// with and without a unit.
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::DataModel
{
namespace
{

// The getter returns this type while the setter takes an int, so the wrapper has to convert
// differently in each direction.
enum class EStyle : int
{
    kLines = 0,
    kBars = 1,
    kDots = 2,
};

// One property of each type; every setter records what it received, as a number.
class CFormsTarget
{
public:
    [[nodiscard]] bool IsOn() const { return isOn; }
    void SetOn(bool value) { isOn = Record(value); }
    [[nodiscard]] int GetLevel() const { return level; }
    void SetLevel(int value) { level = Record(value); }
    [[nodiscard]] EStyle GetStyle() const { return style; }
    // The int is recorded before the cast, so passed holds what the wrapper really handed over.
    void SetStyle(int value) { style = static_cast<EStyle>(Record(value)); }
    [[nodiscard]] std::int64_t GetPosition() const { return position; }
    void SetPosition(std::int64_t value) { position = Record(value); }
    [[nodiscard]] float GetGain() const { return gain; }
    void SetGain(float value) { gain = Record(value); }
    [[nodiscard]] double GetRatio() const { return ratio; }
    void SetRatio(double value) { ratio = Record(value); }

    bool isOn = false;
    int level = 0;
    EStyle style = EStyle::kLines;
    std::int64_t position = 0;
    float gain = 0.0f;
    double ratio = 0.0;
    // Starts at a number that no case expects, so a setter that was never called fails the
    // comparison.
    double passed = kNothingPassed;

    static constexpr double kNothingPassed = -12345.0;

private:
    // T is the setter's own parameter type, so the wrapper's conversion is already done when the
    // value arrives here. The cast to double keeps the table's numbers exact, as each integer in
    // it is one that a double can hold.
    template<typename T>
    T Record(T value)
    {
        passed = static_cast<double>(value);
        return value;
    }
};

// Value comes first because callers must name it, while the getter and setter types are deduced.
// The wrapper is given the target's address, so the target has to outlive it; the tests declare
// the target first for that reason.
template<typename Value, typename Getter, typename Setter>
std::unique_ptr<IParamObject> Make(CFormsTarget& target, Getter getter, Setter setter)
{
    // The range is wider than the 64-bit integers, whose limit is about 9.22e18, so no written
    // number is changed by the range and only the type conversion is tested.
    const Objects::CParamInfo wide(Objects::kParamTypeReal, -1e19, 1e19, 0.0);
    return std::unique_ptr<IParamObject>(
        CreateCaptureValueWrapper<TParamValueWrapper<CFormsTarget, Value>>(
            &target, wide, getter, setter, nullptr, nullptr));
}

using FMake = std::unique_ptr<IParamObject> (*)(CFormsTarget&);

// A lambda without captures converts to a plain function pointer, which lets makers for different
// value types share one table column.
const FMake kFlag = [](CFormsTarget& t)
{ return Make<bool>(t, &CFormsTarget::IsOn, &CFormsTarget::SetOn); };
const FMake kInteger = [](CFormsTarget& t)
{ return Make<int>(t, &CFormsTarget::GetLevel, &CFormsTarget::SetLevel); };
const FMake kEnumeration = [](CFormsTarget& t)
{ return Make<EStyle>(t, &CFormsTarget::GetStyle, &CFormsTarget::SetStyle); };
const FMake kInteger64 = [](CFormsTarget& t)
{ return Make<std::int64_t>(t, &CFormsTarget::GetPosition, &CFormsTarget::SetPosition); };
const FMake kFloat = [](CFormsTarget& t)
{ return Make<float>(t, &CFormsTarget::GetGain, &CFormsTarget::SetGain); };
const FMake kDouble = [](CFormsTarget& t)
{ return Make<double>(t, &CFormsTarget::GetRatio, &CFormsTarget::SetRatio); };

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Between the float 1 and the next one, 1 + 2^-23, nearer to the latter.
const double kNearNextFloat = 1.0 + std::ldexp(1.0, -24) + std::ldexp(1.0, -30);
// Rounding to the nearest float must give this number. Cutting off the extra bits would give 1,
// because 2^-24 + 2^-30 is less than one float step of 2^-23.
const double kNextFloat = 1.0 + std::ldexp(1.0, -23);
// 2^53 - 1 and 2^53 + 2: integers that a double holds exactly, at the edge of its precision
// (2^51 + 0.5, below, is the largest magnitude where a half is still held).
const double kBelow2To53 = 9007199254740991.0;
const double kAbove2To53 = 9007199254740994.0;

TEST(ParamValueWrapperFormsTest, EachFormConvertsWrittenNumbersForItsSetterAndReadsThemBack)
{
    // Integers and enumerations are cut toward zero: -2.9 gives -2, where rounding down would give
    // -3, and -0.7 gives 0. The 64-bit case ending in 248.5 ends in 248 for the same reason. A
    // flag is true for everything but zero, including NaN, and 0.3 shows that the number is not
    // cut to an integer first.
    const struct
    {
        const char* form;
        FMake make;
        double written;
        double passed;
        double read;
    } kCases[] = {
        {"flag", kFlag, 0.3, 1.0, 1.0},
        {"flag", kFlag, -1.0, 1.0, 1.0},
        {"flag", kFlag, 2.0, 1.0, 1.0},
        {"flag", kFlag, kNaN, 1.0, 1.0},
        {"flag", kFlag, 0.0, 0.0, 0.0},
        {"integer", kInteger, 2.9, 2.0, 2.0},
        {"integer", kInteger, -2.9, -2.0, -2.0},
        {"enumeration", kEnumeration, 2.9, 2.0, 2.0},
        {"enumeration", kEnumeration, -0.7, 0.0, 0.0},
        {"64-bit integer", kInteger64, kBelow2To53, kBelow2To53, kBelow2To53},
        {"64-bit integer", kInteger64, -kAbove2To53, -kAbove2To53, -kAbove2To53},
        {"64-bit integer", kInteger64, -2251799813685248.5, -2251799813685248.0,
         -2251799813685248.0},
        {"float", kFloat, kNearNextFloat, kNextFloat, kNextFloat},
        {"float", kFloat, -0.1, static_cast<double>(-0.1f), static_cast<double>(-0.1f)},
        {"double", kDouble, 0.1, 0.1, 0.1},
    };
    for (const auto& c : kCases)
    {
        // The trace holds six decimals, so the number near the next float appears as 1.000000; the
        // form's name tells the rows apart.
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.written));
        // A new target for each row, so that passed cannot still hold the number of the row
        // before.
        CFormsTarget target;
        const std::unique_ptr<IParamObject> wrapper = c.make(target);

        wrapper->SetValue(c.written);

        // The comparison is exact on purpose: the float row expects -0.1f widened to double, which
        // differs from the double -0.1.
        EXPECT_EQ(target.passed, c.passed);
        // Reading goes through the getter, so this also checks the conversion from the property's
        // type back to double.
        EXPECT_EQ(wrapper->GetValue(), c.read);
    }
}

TEST(ParamValueWrapperFormsTest, A64BitIntegerReadsAsTheNearestNumber)
{
    // The field is set directly, because SetValue takes a double and could not carry 2^53 + 1.
    CFormsTarget target;
    const std::unique_ptr<IParamObject> wrapper = kInteger64(target);

    // 2^53 + 1 lies halfway between two numbers; the even one, 2^53, is read.
    target.position = INT64_C(9007199254740993);
    EXPECT_EQ(wrapper->GetValue(), 9007199254740992.0);
    // This number needs more than 32 bits, so a detour through int would change it, yet a double
    // holds it exactly.
    target.position = INT64_C(48000000000);
    EXPECT_EQ(wrapper->GetValue(), 48000000000.0);
}

TEST(ParamValueWrapperFormsTest, TheTextIsTheConvertedValueWithTheUnitWhenThereIsOne)
{
    // A null unit and an empty one must give the same text, with no space left after the number.
    const struct
    {
        const char* unit;
        const char* text;
    } kCases[] = {
        {"ms", "0.50 ms"},
        {nullptr, "0.50"},
        {"", "0.50"},
    };
    for (const auto& c : kCases)
    {
        // Naming the null unit keeps its trace apart from that of the empty one.
        SCOPED_TRACE(c.unit == nullptr ? "(null)" : c.unit);
        CFormsTarget target;
        target.ratio = 0.5;
        const Objects::CParamInfo info(Objects::kParamTypeReal, 0.0, 1.0, 0.0, "ratio", c.unit);
        // The read-only form takes a getter and no setter.
        const std::unique_ptr<IConstParamObject> wrapper(
            CreateConstCaptureValueWrapper<TConstParamValueWrapper<CFormsTarget, double>>(
                &target, info, &CFormsTarget::GetRatio, nullptr, nullptr));

        // The text arrives as an array that the caller owns, hence the array form of unique_ptr,
        // which frees it with delete[].
        const std::unique_ptr<const char[]> text(wrapper->GetValueAsText());

        EXPECT_STREQ(text.get(), c.text);
    }
}

} // namespace
} // namespace Mirren::DataModel
