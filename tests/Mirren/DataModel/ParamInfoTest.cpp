// Parameter descriptions: defaults made by the constructor, setters that notify on a change only
// (numbers) or on every call (texts and objects), nothing clamped, a built-in mapper that follows
// type and range, and copies that own clones of converter and mapper.
#include "Mirren/DataModel/ParamInfo.h"

#include "Mirren/DataModel/LinearPositionMapper.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include "CaptureProbes.h"
#include "DescriptionProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

using Mirren::DataModel::Objects::CLinearPositionMapper;
using Mirren::DataModel::Objects::CParamInfo;
using Mirren::DataModel::Objects::CParamValueToText;
using Mirren::DataModel::Objects::IConstParamInfo;
using Mirren::DataModel::Objects::IParamValueToText;
using Mirren::DataModel::Objects::kParamTypeBoolean;
using Mirren::DataModel::Objects::kParamTypeInteger;
using Mirren::DataModel::Objects::kParamTypeReal;
using Mirren::DataModel::Objects::kParamTypeTrigger;
using Mirren::DataModel::Objects::ParamType;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CMetadataProbe;
using Mirren::DataModel::Testing::CPositionMapperProbe;
using Mirren::DataModel::Testing::CValueToTextProbe;
using Mirren::DataModel::Testing::GetProbeContent;
using Mirren::DataModel::Testing::SProbeCounters;

// NaN compares unequal even to itself, so a setter that only tests for a different value would
// take it for a change on every call.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The converter allocates the text with new[] and leaves it to the caller, so it is copied into a
// string before being freed. The converter must supply a text, since a string cannot be built from
// null.
[[nodiscard]] std::string ParamInfoTextOf(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, &text);
    const std::string result = text;
    delete[] text;
    return result;
}

// Gives null both when there is no converter and when it is of another kind, so a comparison with
// an expected format fails instead of crashing. The pointer belongs to the converter and is good
// only while the description keeps it.
[[nodiscard]] const char* PrintfFormatOf(const IConstParamInfo& info)
{
    const auto* const converter = dynamic_cast<const CParamValueToText*>(info.GetValueToText());
    return converter == nullptr ? nullptr : converter->GetPrintfFormat();
}

TEST(ParamInfoTest, GainWithoutConverterOrMapperGetsTheDefaults)
{
    const CParamInfo gain(kParamTypeReal, 0.0, 1.0, 0.5, "Gain", "dB");
    EXPECT_EQ(gain.GetType(), kParamTypeReal);
    EXPECT_EQ(gain.GetMin(), 0.0);
    EXPECT_EQ(gain.GetMax(), 1.0);
    EXPECT_EQ(gain.GetDefault(), 0.5);
    EXPECT_STREQ(gain.GetName(), "Gain");
    EXPECT_STREQ(gain.GetUnit(), "dB");
    EXPECT_STREQ(gain.GetComment(), "");
    EXPECT_EQ(gain.GetMetadata(), nullptr);
    // ASSERT rather than EXPECT, because the converter is dereferenced further down.
    ASSERT_NE(gain.GetValueToText(), nullptr);
    EXPECT_STREQ(PrintfFormatOf(gain), "%.2f");
    // The template is "{value}": the number alone, without the unit.
    EXPECT_EQ(ParamInfoTextOf(*gain.GetValueToText(), 0.25), "0.25");
    ASSERT_NE(dynamic_cast<const CLinearPositionMapper*>(gain.GetPositionMapper()), nullptr);
    // With a range from 0 to 1, value and position are the same number.
    EXPECT_DOUBLE_EQ(gain.GetPositionMapper()->ValueToPosition(0.25), 0.25);
}

TEST(ParamInfoTest, DefaultConverterFormatFollowsTheType)
{
    const struct
    {
        ParamType type;
        const char* printfFormat;
    } kCases[] = {
        {kParamTypeBoolean, "%.0f"},
        {kParamTypeInteger, "%.0f"},
        {kParamTypeReal, "%.2f"},
        {kParamTypeTrigger, "%.0f"},
        {7, "%.2f"}, // an unknown type is real
        {-1, "%.2f"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        const CParamInfo info(c.type, 0.0, 1.0, 0.0);
        EXPECT_STREQ(PrintfFormatOf(info), c.printfFormat);
        // The unknown types 7 and -1 only fall back to the format of a real. The description still
        // reports the number it was given.
        EXPECT_EQ(info.GetType(), c.type);
    }
}

TEST(ParamInfoTest, GivenConverterAndMapperAreTakenOver)
{
    SProbeCounters counters;
    {
        // Created with a bare new because the constructor takes ownership. The test must not
        // delete the two probes: the description does, which gives the two deletions counted after
        // the block.
        auto* const converter = new CValueToTextProbe(counters, 1.0);
        auto* const mapper = new CPositionMapperProbe(counters, 2.0);
        const CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0, nullptr, nullptr, nullptr, converter,
                              mapper);
        EXPECT_EQ(info.GetValueToText(), converter);
        EXPECT_EQ(info.GetPositionMapper(), mapper);
    }
    EXPECT_EQ(counters.deletions, 2);
}

// One numeric setter call on a description of type real with range 0..1 and default 0.5.
struct SNumericCase
{
    const char* label;
    // A plain function pointer is enough, because the lambdas capture nothing.
    void (*set)(CParamInfo& info);
    int expectedChanges;
    // From here on the fields give the whole numeric state after the call, so a setter that also
    // altered a neighbouring value would be caught.
    ParamType type;
    double min;
    double max;
    double defaultValue;
};

// The range is not enforced: a minimum of 3 above a maximum of 1 and a default of 5 outside 0 to 1
// are stored as given. Changing the type to integer likewise leaves the default at 0.5, without
// rounding.
TEST(ParamInfoTest, NumericSettersNotifyOnlyOnAChangeAndNeverClamp)
{
    const SNumericCase kCases[] = {
        {"same min", [](CParamInfo& i) { i.SetMin(0.0); }, 0, kParamTypeReal, 0.0, 1.0, 0.5},
        {"new min", [](CParamInfo& i) { i.SetMin(-1.0); }, 1, kParamTypeReal, -1.0, 1.0, 0.5},
        {"min above max", [](CParamInfo& i) { i.SetMin(3.0); }, 1, kParamTypeReal, 3.0, 1.0, 0.5},
        {"same max", [](CParamInfo& i) { i.SetMax(1.0); }, 0, kParamTypeReal, 0.0, 1.0, 0.5},
        {"NaN max", [](CParamInfo& i) { i.SetMax(kNaN); }, 0, kParamTypeReal, 0.0, 1.0, 0.5},
        {"NaN min", [](CParamInfo& i) { i.SetMin(kNaN); }, 0, kParamTypeReal, 0.0, 1.0, 0.5},
        {"NaN default", [](CParamInfo& i) { i.SetDefault(kNaN); }, 0, kParamTypeReal, 0.0, 1.0,
         0.5},
        {"default outside range", [](CParamInfo& i) { i.SetDefault(5.0); }, 1, kParamTypeReal, 0.0,
         1.0, 5.0},
        {"same default", [](CParamInfo& i) { i.SetDefault(0.5); }, 0, kParamTypeReal, 0.0, 1.0,
         0.5},
        {"same type", [](CParamInfo& i) { i.SetType(kParamTypeReal); }, 0, kParamTypeReal, 0.0, 1.0,
         0.5},
        {"new type", [](CParamInfo& i) { i.SetType(kParamTypeInteger); }, 1, kParamTypeInteger, 0.0,
         1.0, 0.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // Each row gets a fresh description, so the rows are independent and can be reordered.
        CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.5);
        CEventCounter changes(info.GetChangedEvent());
        c.set(info);
        EXPECT_EQ(changes.GetCount(), c.expectedChanges);
        EXPECT_EQ(info.GetType(), c.type);
        EXPECT_EQ(info.GetMin(), c.min);
        EXPECT_EQ(info.GetMax(), c.max);
        EXPECT_EQ(info.GetDefault(), c.defaultValue);
    }
}

TEST(ParamInfoTest, ANaNStoredByTheConstructorCanBeReplaced)
{
    CParamInfo info(kParamTypeReal, kNaN, 1.0, kNaN);
    CEventCounter changes(info.GetChangedEvent());
    // Replacing a stored NaN counts as a change although NaN itself is refused as a new value. Of
    // the three calls here the first two notify and the last is ignored, hence a count of 2.
    info.SetMin(0.0);
    info.SetDefault(0.5);
    info.SetDefault(kNaN);
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetDefault(), 0.5);
    EXPECT_EQ(changes.GetCount(), 2);
}

TEST(ParamInfoTest, TextAndObjectSettersNotifyOnEveryCall)
{
    SProbeCounters counters;
    // Converter and mapper are lent to the description, as the false below says, so they are
    // declared first and outlive it.
    CValueToTextProbe converter(counters, 1.0);
    CPositionMapperProbe mapper(counters, 2.0);
    CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.5, "Gain", "dB");
    CEventCounter changes(info.GetChangedEvent());
    // The unit is already "dB", yet both calls notify. Unlike the numbers, texts and objects are
    // not compared, so listeners must expect events without a difference.
    info.SetUnit("dB");
    info.SetUnit("dB");
    info.SetValueToText(&converter, false);
    info.SetValueToText(&converter, false);
    info.SetPositionMapper(&mapper, false);
    info.SetPositionMapper(&mapper, false);
    EXPECT_EQ(changes.GetCount(), 6);
    EXPECT_EQ(info.GetValueToText(), &converter);
    EXPECT_EQ(info.GetPositionMapper(), &mapper);
}

TEST(ParamInfoTest, ReplacedConvertersAreDeletedOnlyWhenOwned)
{
    SProbeCounters counters;
    // A local object that the description may never delete. Deleting it would be counted, and
    // would also free memory that did not come from new.
    CValueToTextProbe borrowed(counters, 1.0);
    {
        CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.5);
        auto* const owned = new CValueToTextProbe(counters, 2.0);
        info.SetValueToText(owned, true);
        // Setting the stored object again keeps it.
        info.SetValueToText(owned, true);
        // A setter that deleted the old object before storing the new one would destroy the very
        // object it was about to keep.
        EXPECT_EQ(counters.deletions, 0);
        info.SetValueToText(&borrowed, false);
        EXPECT_EQ(counters.deletions, 1);
        // Null is allowed and means no converter at all. The built-in one does not come back, and
        // the lent one just replaced is not deleted.
        info.SetValueToText(nullptr, false);
        EXPECT_EQ(info.GetValueToText(), nullptr);
        // Leaves the lent converter in place when the description is destroyed, so the destructor
        // has to respect ownership as well as the setter does.
        info.SetValueToText(&borrowed, false);
    }
    EXPECT_EQ(counters.deletions, 1);

    {
        CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.5);
        info.SetPositionMapper(new CPositionMapperProbe(counters, 3.0), true);
    }
    EXPECT_EQ(counters.deletions, 2);
}

TEST(ParamInfoTest, BuiltInMapperFollowsTypeAndRange)
{
    CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    info.SetMax(10.0);
    info.SetType(kParamTypeInteger);
    // 2.6 rounded to a whole number.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->PositionToValue(0.26), 3.0);
    // The mapper reads the new minimum at once: with a range from 5 to 10, the value 7 lies at 2 /
    // 5 = 0.4.
    info.SetMin(5.0);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(7.0), 0.4);
    info.SetType(kParamTypeBoolean);
    info.SetMin(0.0);
    info.SetMax(1.0);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->PositionToValue(0.51), 1.0);
    // The boolean switch lies just above the middle: 0.51 gives 1, while exactly 0.5 still gives
    // 0.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->PositionToValue(0.5), 0.0);
}

TEST(ParamInfoTest, CopyFromTakesEverythingAndNotifiesOnce)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 6);
    const CParamInfo source(kParamTypeInteger, -10.0, 10.0, 3.0, "Steps", "st", "Semitones",
                            new CValueToTextProbe(counters, 1.0),
                            new CPositionMapperProbe(counters, 0.75), &metadata);
    CParamInfo target(kParamTypeReal, 0.0, 1.0, 0.5, "Gain", "dB", "Level");
    CEventCounter changes(target.GetChangedEvent());

    // Eight things and more may change, but listeners hear of it once, so they never see a
    // half-copied description.
    target.CopyFrom(&source);
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(target.GetType(), kParamTypeInteger);
    EXPECT_EQ(target.GetMin(), -10.0);
    EXPECT_EQ(target.GetMax(), 10.0);
    EXPECT_EQ(target.GetDefault(), 3.0);
    EXPECT_STREQ(target.GetName(), "Steps");
    EXPECT_STREQ(target.GetUnit(), "st");
    EXPECT_STREQ(target.GetComment(), "Semitones");
    EXPECT_EQ(GetProbeContent(target.GetMetadata()), 6);
    // The target must get clones and not the same pointers, as both descriptions delete what they
    // own. The checks below show that the clones still behave like the probes they came from.
    EXPECT_NE(target.GetValueToText(), source.GetValueToText());
    EXPECT_NE(target.GetPositionMapper(), source.GetPositionMapper());
    EXPECT_EQ(ParamInfoTextOf(*target.GetValueToText(), 0.0), "probe");
    EXPECT_EQ(target.GetPositionMapper()->ValueToPosition(0.0), 0.75);
    // The target's own default converter was deleted with the copy (checked by the sanitizers).
}

TEST(ParamInfoTest, CopyOfTheBuiltInMapperIsASeparateOwnedLinearMapper)
{
    // Kept on the heap so that it can be destroyed while its three copies live on.
    auto source = std::make_unique<CParamInfo>(kParamTypeInteger, 0.0, 10.0, 0.0);
    const CParamInfo copyConstructed(*source);
    // The cast selects the constructor that takes the interface instead of the copy constructor,
    // so both ways of copying are covered.
    const CParamInfo fromInterface(static_cast<const IConstParamInfo&>(*source));
    CParamInfo copied(kParamTypeReal, 0.0, 1.0, 0.0);
    copied.CopyFrom(source.get());
    const auto* const sourceMapper = source->GetPositionMapper();
    const CParamInfo* const copies[] = {&copyConstructed, &fromInterface, &copied};
    for (const CParamInfo* info : copies)
    {
        EXPECT_NE(info->GetPositionMapper(), sourceMapper);
        EXPECT_NE(dynamic_cast<const CLinearPositionMapper*>(info->GetPositionMapper()), nullptr);
    }
    // From here a copied mapper that still looked at the source's type or range would read a
    // destroyed object. Each copy has to map by its own description: 0.26 of 0 to 10 is 2.6,
    // rounded to 3.
    source.reset();
    for (const CParamInfo* info : copies)
    {
        EXPECT_DOUBLE_EQ(info->GetPositionMapper()->PositionToValue(0.26), 3.0);
        EXPECT_EQ(info->GetType(), kParamTypeInteger);
        EXPECT_EQ(info->GetMax(), 10.0);
    }
}

TEST(ParamInfoTest, CopyConstructorsCloneConverterMapperAndMetadata)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 2);
    const CParamInfo source(kParamTypeReal, 1.0, 2.0, 1.5, "Rate", "Hz", "Speed",
                            new CValueToTextProbe(counters, 1.0),
                            new CPositionMapperProbe(counters, 0.5), &metadata);
    // Building the source may already have cloned something, so only the clones made after this
    // point are charged to the copy.
    const int clonesBefore = counters.clones;
    {
        const CParamInfo copy(source);
        // One clone each for converter, mapper and metadata. All three are deleted with the copy
        // while the source keeps its own.
        EXPECT_EQ(counters.clones - clonesBefore, 3);
        EXPECT_STREQ(copy.GetUnit(), "Hz");
        EXPECT_EQ(copy.GetDefault(), 1.5);
        EXPECT_EQ(GetProbeContent(copy.GetMetadata()), 2);
        EXPECT_EQ(copy.GetPositionMapper()->ValueToPosition(0.0), 0.5);
    }
    EXPECT_EQ(counters.deletions, 3);
}

TEST(ParamInfoTest, CopyWithoutMetadataKeepsTheOwnMetadata)
{
    SProbeCounters counters;
    const CMetadataProbe mine(counters, 1);
    const CMetadataProbe theirs(counters, 2);
    const CParamInfo source(kParamTypeInteger, 0.0, 4.0, 2.0, "Source", "x", nullptr, nullptr,
                            nullptr, &theirs);
    CParamInfo target(kParamTypeReal, 0.0, 1.0, 0.5, "Target", nullptr, nullptr, nullptr, nullptr,
                      &mine);
    CEventCounter changes(target.GetChangedEvent());
    target.CopyWithoutMetadata(source);
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_STREQ(target.GetName(), "Source");
    EXPECT_EQ(target.GetMax(), 4.0);
    // Everything else comes from the source, but the metadata still holds the target's content 1
    // and not the source's 2.
    EXPECT_EQ(GetProbeContent(target.GetMetadata()), 1);
}

TEST(ParamInfoTest, CopyOfADescriptionWithoutConverterOrMapperHasNone)
{
    CParamInfo source(kParamTypeReal, 0.0, 1.0, 0.5);
    // Null has to be set afterwards: a null converter or mapper given to the constructor is
    // replaced by the built-in one.
    source.SetValueToText(nullptr, false);
    source.SetPositionMapper(nullptr, false);
    const CParamInfo copy(source);
    CParamInfo target(kParamTypeReal, 0.0, 1.0, 0.5);
    target.CopyFrom(&source);
    // Copying must carry the absence over. A copy that went through the constructor's defaults
    // would end up with a converter and mapper the source does not have.
    EXPECT_EQ(copy.GetValueToText(), nullptr);
    EXPECT_EQ(copy.GetPositionMapper(), nullptr);
    EXPECT_EQ(target.GetValueToText(), nullptr);
    EXPECT_EQ(target.GetPositionMapper(), nullptr);
}

TEST(ParamInfoTest, AssignmentIsTheParameterCopy)
{
    const CParamInfo source(kParamTypeBoolean, 0.0, 1.0, 1.0, "On");
    CParamInfo target(kParamTypeReal, -1.0, 2.0, 0.0, "Off");
    CEventCounter changes(target.GetChangedEvent());
    target = source;
    // The counter was attached before the assignment and still hears it, so assigning replaces the
    // content and keeps the target's listeners.
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(target.GetType(), kParamTypeBoolean);
    EXPECT_EQ(target.GetMin(), 0.0);
    EXPECT_STREQ(target.GetName(), "On");
    // Self-assignment keeps the description whole.
    target = target;
    // Had the copy deleted the target's own converter before cloning the source's, nothing would
    // be left to clone here. The boolean format shows that the converter survived.
    EXPECT_STREQ(PrintfFormatOf(target), "%.0f");
}

} // namespace
