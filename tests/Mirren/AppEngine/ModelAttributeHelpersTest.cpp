// The attribute helpers of the model element creators, on a real factory, parser and skin model:
// parameter descriptions by table, object metadata and file loaders, the text sub-objects of a
// parameter, and the enabled, refresh-time and reverse states with their exposure.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/DataModel/ParamDataToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/Reverse.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

#include <cstring>
#include <limits>
#include <utility>

namespace Mirren::AppEngine::Testing
{
namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IParamInfo;
using AttributeList = std::vector<std::pair<const char*, const char*>>;

// File loader cases name these two ids in their attributes. Both lead to the same factory, so the
// cases differ only in which ids they give.
constexpr const char* kHelperWavLoaderClass = "{7A1C2E55-0000-4000-8000-0000000000A1}";
constexpr const char* kHelperAnyLoaderClass = "{7A1C2E55-0000-4000-8000-0000000000A2}";

// The tests create and destroy loaders but load nothing through them, so a null result is enough.
class CHelperFakeLoader final : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    DataModel::Objects::IDynamicPropertyValue* Load(const char*) override { return nullptr; }
};

class CHelperLoaderFactory final : public Runtime::IObjectFactory
{
public:
    void* CreateObject(const char*, const char*) const override
    {
        // Converting to the interface first matters: the caller turns the void pointer back into
        // this interface, so the address must be that of the interface part and not of the
        // concrete class.
        DataModel::Objects::IDynamicPropertyValueLoader* loader = new CHelperFakeLoader();
        return loader;
    }
};

// Both loader classes registered for the test's time.
class CHelperLoaderRegistration
{
public:
    CHelperLoaderRegistration()
    {
        for (const char* id : {kHelperWavLoaderClass, kHelperAnyLoaderClass})
            (void)Runtime::RegisterObjectFactory(
                id, DataModel::Objects::IDynamicPropertyValueLoader::kInterfaceId, &factory);
    }
    // The destructor body runs before the members are destroyed, so both ids are withdrawn while
    // the factory they point to still exists.
    ~CHelperLoaderRegistration()
    {
        for (const char* id : {kHelperWavLoaderClass, kHelperAnyLoaderClass})
            Runtime::UnregisterObjectFactory(
                id, DataModel::Objects::IDynamicPropertyValueLoader::kInterfaceId);
    }

private:
    // Registered by address in the constructor, so it has to stay in place until the destructor
    // has unregistered it.
    CHelperLoaderFactory factory;
};

// One object carries the three states, so a test can pass it to the enabled, refresh-time and
// reverse helpers in turn and see that each changes its own value only.
class CHelperState final : public Core::IEnable,
                           public Core::IRefreshTime,
                           public DataModel::IReverse
{
public:
    bool IsEnabled() const override { return isEnabled; }
    Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }
    void SetEnabled(bool value) override
    {
        // Listeners are told only about a real change; setting the same value again stays silent.
        if (value != isEnabled)
        {
            isEnabled = value;
            enabledChanged.Notify();
        }
    }
    void SetRefreshTime(int ms) override { period = ms; }
    int GetRefreshTime() const override { return period; }
    void SetReverse(bool value) override { isReversed = value; }
    bool IsReversed() const override { return isReversed; }
    Core::IEventProvider& GetReverseChangedEvent() override { return reverseChanged; }

    bool isEnabled = true;
    // The starting period shows up in the tests as the result when no usable refresh time is
    // given, and as the default of the exposed parameter.
    int period = 40;
    bool isReversed = false;
    Core::CEventProvider enabledChanged;
    Core::CEventProvider reverseChanged;
};

// Needs a description that has a converter, since the pointer is used without a check. The
// converter hands over an array that the caller must free with delete[], so the text is copied
// first.
std::string TextOf(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText()->ValueToText(value, &text);
    std::string result(text);
    delete[] text;
    return result;
}

class ModelAttributeHelpersTest : public ModelFactoryTestBase
{
protected:
    // Returned by value. In calls such as ReadParamInfo(info, Attributes(list), nullptr) the
    // temporary lives until the call has returned.
    static Containers::CNamedAttributes Attributes(const AttributeList& list)
    {
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : list)
            attributes.SetValue(name, value);
        return attributes;
    }

    // The helpers register a sub-object or exposed state only if its id is among the required
    // ones, so this has to be called before the helper that should register it.
    void Require(const char* id) { model.GetRequiredIds().Add(id); }

    // Log, parser and model come from the base class, which is constructed first, so their
    // addresses are valid when the factory receives them.
    CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

struct ParamCase
{
    const char* label;
    AttributeList attributes;
    DataModel::Objects::ParamType type;
    double min;
    double max;
    double defaultValue;
    // Pairs of a value and the text expected for it. An empty list means that the case does not
    // check the text.
    std::vector<std::pair<double, const char*>> texts;
    // Compared with the whole log, so an empty list demands that the case reports nothing.
    std::vector<std::string> messages;
};

// Reads a description from each attribute list and compares type, range, default, texts and
// messages. Even cases with a refused value expect success, since a bad value is reported and then
// ignored or replaced.
TEST_F(ModelAttributeHelpersTest, ReadsParameterDescriptions)
{
    using namespace DataModel::Objects;
    const char* const kRangeWarning = "1|the number of values in the enumeration list is "
                                      "different from specified min/max range";
    // An enumeration counts up from min: three values from 1 give max 1 + 3 - 1 = 3, and the
    // default "Mid", second in the list, becomes 2. Two values from 0 give max 1, so a given max
    // of 5 is overruled with a warning. A boolean starts with the range 0 to 1, which explicit min
    // and max replace. A format must be written as ".3"; "%.3f" is refused, and 1.5 is shown as
    // "1.5" instead of "1.500".
    const std::vector<ParamCase> cases = {
        {"bare", {}, kParamTypeReal, 0, 0, 0, {{0, "0.0"}}, {}},
        {"boolean", {{"type", "boolean"}}, kParamTypeBoolean, 0, 1, 0, {}, {}},
        {"boolean with range",
         {{"type", "boolean"}, {"min", "2"}, {"max", "5"}},
         kParamTypeBoolean, 2, 5, 0, {}, {}},
        {"trigger keeps", {{"type", "trigger"}}, kParamTypeReal, 0, 0, 0, {}, {}},
        {"real keeps", {{"type", "real"}}, kParamTypeReal, 0, 0, 0, {}, {}},
        {"enumeration",
         {{"type", "enumeration"}, {"enum_values", "Off;Mid;On"}, {"min", "1"}, {"default", "Mid"}},
         kParamTypeInteger, 1, 3, 2, {{1, "Off"}, {2, "Mid"}, {3, "On"}}, {}},
        {"enumeration against max",
         {{"type", "enumeration"}, {"enum_values", "A;B"}, {"max", "5"}},
         kParamTypeInteger, 0, 1, 0, {{1, "B"}}, {kRangeWarning}},
        {"enumeration without list", {{"type", "enumeration"}, {"min", "4"}},
         kParamTypeInteger, 4, 4, 0, {}, {}},
        {"value format", {{"max", "9"}, {"value_format", ".3"}}, kParamTypeReal, 0, 9, 0,
         {{1.5, "1.500"}}, {}},
        {"printf value format", {{"max", "9"}, {"value_format", "%.3f"}}, kParamTypeReal, 0, 9, 0,
         {{1.5, "1.5"}}, {"1|, '%.3f' : Invalid value format. Using default."}},
        {"empty value format", {{"max", "9"}, {"value_format", ""}}, kParamTypeReal, 0, 9, 0,
         {{1.5, "1.5"}}, {}},
        {"not finite",
         {{"max", "inf"}, {"min", "nan"}, {"default", "-inf"}},
         kParamTypeReal, 0, 0, 0, {},
         {"1|, 'max' : 'inf' is not a finite number, ignored (:0)",
          "1|, 'min' : 'nan' is not a finite number, ignored (:0)",
          "1|, 'default' : '-inf' is not a finite number, ignored (:0)"}},
    };
    for (const ParamCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The log is shared by the cases, so it is emptied before each one is read.
        log.Clear();
        // Starts as a real with an empty range, so a case that expects these values back, such as
        // "trigger keeps", shows that the type attribute changed nothing.
        CParamInfo info(kParamTypeReal, 0.0, 0.0, 0.0);
        EXPECT_TRUE(factory.ReadParamInfo(info, Attributes(c.attributes), nullptr));
        EXPECT_EQ(info.GetType(), c.type);
        EXPECT_EQ(info.GetMin(), c.min);
        EXPECT_EQ(info.GetMax(), c.max);
        EXPECT_EQ(info.GetDefault(), c.defaultValue);
        for (const auto& [value, text] : c.texts)
            EXPECT_EQ(TextOf(info, value), text) << value;
        EXPECT_EQ(Messages(log), c.messages);
    }
}

// The description starts with the unit "dB". Reading without a unit attribute has to empty it and
// not keep the old one. The second read then takes "Hz" from x_unit because the prefix is "x_".
TEST_F(ModelAttributeHelpersTest, AnAbsentUnitClearsTheUnit)
{
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0, nullptr, "dB");
    EXPECT_TRUE(factory.ReadParamInfo(info, Attributes({}), nullptr));
    EXPECT_STREQ(info.GetUnit(), "");
    EXPECT_TRUE(factory.ReadParamInfo(info, Attributes({{"x_unit", "Hz"}}), "x_"));
    EXPECT_STREQ(info.GetUnit(), "Hz");
}

// With the prefix "t_", only t_content, t_value_format and t_drop_trailing_zeros count; plain
// content and value_format are passed over, and the converter keeps "[{value}]". For 2.5 the
// format ".3" gives 2.500, and dropping trailing zeros turns that back into 2.5.
TEST_F(ModelAttributeHelpersTest, ReadsADataTemplateAndItsNumberFormat)
{
    const struct
    {
        const char* label;
        AttributeList attributes;
        const char* text; // of "Gain" at 2.5 dB, the converter made with "[{value}]"
        std::vector<std::string> messages;
    } kCases[] = {
        {"nothing given", {}, "[2.5]", {}},
        {"template and format",
         {{"t_content", "{name}: {value} {unit}"}, {"t_value_format", ".3"}},
         "Gain: 2.500 dB", {}},
        {"names without the prefix", {{"content", "{name}"}, {"value_format", ".3"}}, "[2.5]", {}},
        {"trailing zeros dropped",
         {{"t_value_format", ".3"}, {"t_drop_trailing_zeros", "true"}}, "[2.5]", {}},
        {"printf value format", {{"t_value_format", "%d"}}, "[2.5]",
         {"1|, '%d' : Invalid value format. Using default."}},
    };
    DataModel::Objects::CCaptureParam gain;
    gain.GetWritableInfo().SetName("Gain");
    gain.GetWritableInfo().SetUnit("dB");
    gain.GetWritableInfo().SetMax(10.0);
    gain.SetValue(2.5);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        log.Clear();
        // The helper changes the converter in place, so each case needs a new one with the same
        // starting format and template.
        DataModel::Objects::CParamDataToText converter("%.1f", false, "[{value}]");
        EXPECT_TRUE(factory.ReadDataToText(converter, Attributes(c.attributes), "t_"));
        char* text = nullptr;
        converter.Format(gain, &text);
        // Format hands over an array; taking ownership at once frees it at the end of the round,
        // after the comparison has read it.
        const std::unique_ptr<char[]> owned(text);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(Messages(log), c.messages);
    }
}

// Metadata is made only when there is something to store. "never" stores nothing, "always" and "1"
// store 1, and "yes" leaves metadata in which locked reads 0. An empty lock_context still creates
// metadata, while an empty persistence_context does not.
TEST_F(ModelAttributeHelpersTest, ReadsLocksAndContexts)
{
    struct Case
    {
        AttributeList attributes;
        bool hasMetadata;
        // The expected number of "locked"; a negative value means that it is not read for this
        // case.
        double locked;
    };
    const std::vector<Case> cases = {
        {{{"locked", "never"}}, false, 0},
        {{{"locked", "always"}}, true, 1},
        {{{"locked", "yes"}}, true, 0},
        {{{"locked", "1"}}, true, 1},
        {{{"lock_context", ""}}, true, -1},
        {{{"persistence_context", ""}}, false, -1},
    };
    for (const Case& c : cases)
    {
        // The trace text uses the first attribute, so a case must have at least one.
        SCOPED_TRACE(c.attributes.front().first + std::string("=") + c.attributes.front().second);
        DataModel::CObjectInfo info;
        EXPECT_TRUE(factory.ReadObjectInfo(info, Attributes(c.attributes), nullptr));
        ASSERT_EQ(info.GetMetadata() != nullptr, c.hasMetadata);
        if (c.locked >= 0 && c.hasMetadata)
        {
            EXPECT_EQ(DataModel::ReadMetadataNumber(info.GetMetadata(), "locked"), c.locked);
        }
    }
    // The log is not cleared between the cases, so this one check covers them together.
    EXPECT_TRUE(Messages(log).empty());
}

// The loader attribute is named after the file type: "*.wav" asks for wav_file_loader and "*.*"
// for ANY_file_loader. A missing or unknown loader makes the helper return false, but reading goes
// on, so the ANY loader is present in the metadata in the failing cases too.
TEST_F(ModelAttributeHelpersTest, ReadsFileLoadersAndReportsEachBadOne)
{
    // Must exist before the first read, because a loader id that is not registered is reported as
    // an invalid type.
    const CHelperLoaderRegistration registration;
    const char* const kInterface = DataModel::Objects::IDynamicPropertyValueLoader::kInterfaceId;
    struct Case
    {
        AttributeList attributes;
        bool result;
        bool hasWav;
        bool hasAny;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {{{"load_file_types", "*.wav;*.*"},
          {"wav_file_loader", kHelperWavLoaderClass},
          {"ANY_file_loader", kHelperAnyLoaderClass}},
         true, true, true, {}},
        {{{"load_file_types", "*.wav;*.*"}, {"ANY_file_loader", kHelperAnyLoaderClass}},
         false, false, true, {"0|missing wav_file_loader attribute"}},
        {{{"load_file_types", "*.wav;*.*"},
          {"wav_file_loader", "{00000000-DEAD-0000-0000-000000000000}"},
          {"ANY_file_loader", kHelperAnyLoaderClass}},
         false, false, true,
         {"0|{00000000-DEAD-0000-0000-000000000000}: invalid file loader type"}},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        DataModel::CObjectInfo info;
        EXPECT_EQ(factory.ReadObjectInfo(info, Attributes(c.attributes), nullptr), c.result);
        // A fatal check, since the lines below use the metadata pointer directly.
        ASSERT_NE(info.GetMetadata(), nullptr);
        EXPECT_EQ(info.GetMetadata()->CanCreate("wav_file_loader", kInterface), c.hasWav);
        EXPECT_EQ(info.GetMetadata()->CanCreate("ANY_file_loader", kInterface), c.hasAny);
        // What this metadata created is given back to it with the same interface id, because the
        // void pointer alone does not tell how to destroy the object.
        void* const loader = info.GetMetadata()->CreateObject("ANY_file_loader", kInterface, nullptr);
        EXPECT_NE(loader, nullptr);
        EXPECT_TRUE(info.GetMetadata()->DestroyObject(loader, kInterface));
        EXPECT_EQ(Messages(log), c.messages);
    }
}

// The parameter "p" with an enumeration and value format, with the given sub-objects referenced.
class ParamTextSubObjectsTest : public ModelAttributeHelpersTest
{
protected:
    // Reads the parameter id with id + each suffix referenced, into a new description that the
    // model keeps (the text builders follow it until the model lets them go).
    bool ReadEnumeration(const char* id, std::initializer_list<const char*> referenced)
    {
        // A new description for each read leaves the earlier ones to the text builders that still
        // follow them.
        NewInfo();
        // The ids must be known before ReadParamInfo runs, since it decides then which sub-objects
        // to register.
        for (const char* suffix : referenced)
            model.GetRequiredIds().Add((std::string(id) + suffix).c_str());
        // Two values counted from min 1 give the range 1 to 2. Only value_format gets a name of
        // its own, so the name of enum_values shows the built-in one.
        return factory.ReadParamInfo(*info,
                                     Attributes({{"id", id},
                                                 {"type", "enumeration"},
                                                 {"enum_values", "Off;On"},
                                                 {"min", "1"},
                                                 {"value_format", ".2"},
                                                 {"value_format.name", "Format"}}),
                                     nullptr);
    }

    // Gives null when no string with this id is registered, and the tests use that as the sign of
    // a sub-object that was not made.
    DataModel::StringObject* FindString(const char* id)
    {
        return DataModel::FindStringObject(model.GetObjects(), id, nullptr, nullptr);
    }

    void NewInfo()
    {
        // The model takes ownership through the adapter, so the description lives as long as the
        // builders that use it. Another call only moves the pointer on; the older description
        // stays with the model.
        info = new CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0);
        model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CParamInfo>(info));
    }

    // Null until NewInfo has run. The model owns the object, so a test must not delete it.
    CParamInfo* info = nullptr;
};

// Each case uses its own parameter id because the cases share one model, where an id can be
// registered only once. Case "c" references ".min", which is no text sub-object, so neither string
// appears.
TEST_F(ParamTextSubObjectsTest, RegistersTheReferencedSubObjects)
{
    struct Case
    {
        const char* id;
        std::initializer_list<const char*> referenced;
        bool hasEnum;
        bool hasFormat;
    };
    for (const Case& c : {Case{"a", {".enum_values"}, true, false},
                          Case{"b", {".value_format"}, false, true}, Case{"c", {".min"}, false, false},
                          Case{"d", {".enum_values", ".value_format"}, true, true}})
    {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ReadEnumeration(c.id, c.referenced));
        EXPECT_EQ(FindString((std::string(c.id) + ".enum_values").c_str()) != nullptr, c.hasEnum);
        EXPECT_EQ(FindString((std::string(c.id) + ".value_format").c_str()) != nullptr,
                  c.hasFormat);
        // The enumeration applies whichever sub-objects exist.
        EXPECT_EQ(info->GetType(), DataModel::Objects::kParamTypeInteger);
        // Two values from min 1 end at 2, so the value 2 shows the last text, "On".
        EXPECT_EQ(info->GetMax(), 2.0);
        EXPECT_EQ(TextOf(*info, 2.0), "On");
    }
    ASSERT_NE(FindString("a.enum_values"), nullptr);
    EXPECT_STREQ(FindString("a.enum_values")->GetValue(), "Off;On");
    // No enum_values.name attribute was given, so the sub-object falls back to this name.
    EXPECT_STREQ(FindString("a.enum_values")->GetInfo().GetName(), "Enum Values");
}

// Writing the string runs the same steps as reading the attribute. After ".3" the value 1 must
// still show "Off": had the format taken over as converter, a number would appear.
TEST_F(ParamTextSubObjectsTest, TheValueFormatSubObjectWritesBackAndReappliesTheList)
{
    ASSERT_TRUE(ReadEnumeration("p", {".value_format"}));
    DataModel::StringObject* const format = FindString("p.value_format");
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->GetInfo().GetName(), "Format");
    // The default is the value format itself, which its setter takes back unchanged.
    EXPECT_STREQ(format->GetInfo().GetDefault(), ".2");
    EXPECT_STREQ(format->GetValue(), ".2");
    format->SetValue(format->GetInfo().GetDefault());
    EXPECT_STREQ(format->GetValue(), ".2");
    // A write re-applies the list: the enumeration stays the converter.
    format->SetValue(".3");
    EXPECT_STREQ(format->GetValue(), ".3");
    EXPECT_EQ(TextOf(*info, 1.0), "Off");
}

// Without enum_values, the number format alone decides the text, and a write to the sub-object has
// to show in it at once.
TEST_F(ParamTextSubObjectsTest, WithoutAListTheFormatDrivesTheText)
{
    Require("q.value_format");
    NewInfo();
    ASSERT_TRUE(factory.ReadParamInfo(*info, Attributes({{"id", "q"}, {"max", "9"}}), nullptr));
    DataModel::StringObject* const format = FindString("q.value_format");
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->GetInfo().GetDefault(), "");
    // With one decimal, 1.25 lies exactly between 1.2 and 1.3, and the expected result is the even
    // digit.
    EXPECT_EQ(TextOf(*info, 1.25), "1.2");
    // A write re-applies the builder, which puts the number converter back in place.
    info->SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
    // Shows that the replacement converter is in use, so the "1.25" after the write can only come
    // from the builder having put its own back.
    EXPECT_EQ(TextOf(*info, 1.25), "1");
    format->SetValue(".2");
    EXPECT_EQ(TextOf(*info, 1.25), "1.25");
}

// Only recognized words change a state: "0" and "false" disable, "1" and "true" reverse, while
// "no" and "yes" leave the starting value. A refresh time is read from its leading digits, so
// "12ms" gives 12, and "soon" has none and keeps 40.
TEST_F(ModelAttributeHelpersTest, AppliesStates)
{
    struct Case
    {
        AttributeList attributes;
        bool isEnabled;
        bool isReversed;
        int period;
    };
    const std::vector<Case> cases = {
        {{{"enabled", "0"}}, false, false, 40},
        {{{"enabled", "no"}}, true, false, 40},
        {{{"enabled", "false"}, {"reverse", "yes"}}, false, false, 40},
        {{{"reverse", "true"}, {"refresh_time_ms", "12ms"}}, true, true, 12},
        {{{"reverse", "1"}, {"refresh_time_ms", "soon"}}, true, true, 40},
    };
    for (const Case& c : cases)
    {
        // A new state for each case, so an expected default is really the untouched starting
        // value.
        CHelperState state;
        const auto attributes = Attributes(c.attributes);
        EXPECT_TRUE(factory.SetupEnabledState(state, attributes, nullptr));
        EXPECT_TRUE(factory.SetupReverse(state, attributes, nullptr));
        EXPECT_TRUE(factory.SetupRefreshTime(state, attributes, nullptr));
        EXPECT_EQ(state.isEnabled, c.isEnabled);
        EXPECT_EQ(state.isReversed, c.isReversed);
        EXPECT_EQ(state.period, c.period);
    }
    // No id was marked as required, so applying the states registers nothing in the model.
    EXPECT_EQ(model.GetObjects().GetObject("vol.enabled"), nullptr);
}

// The exposed id is built from the object id, a dot and the prefixed attribute name, so "vol" with
// the prefix "x_" gives vol.x_enabled. Its display name comes from x_enabled.name.
TEST_F(ModelAttributeHelpersTest, ExposesThePrefixedEnabledState)
{
    Require("vol.x_enabled");
    CHelperState state;
    ASSERT_TRUE(factory.SetupEnabledState(
        state, Attributes({{"id", "vol"}, {"x_enabled", "0"}, {"x_enabled.name", "Power"}}), "x_"));
    auto* const param =
        DataModel::FindParamObject(model.GetObjects(), "vol.x_enabled", nullptr, nullptr);
    ASSERT_NE(param, nullptr);
    EXPECT_STREQ(param->GetInfo().GetName(), "Power");
    EXPECT_EQ(param->GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);
    // The default follows the attribute "0", not the state's own starting value, which is enabled.
    EXPECT_EQ(param->GetInfo().GetDefault(), 0.0);
    EXPECT_EQ(TextOf(param->GetInfo(), 1.0), "enabled");
    // A write to the parameter must reach the state object; the attribute had switched it off
    // before.
    param->SetValue(1.0);
    EXPECT_TRUE(state.isEnabled);
    // An unreferenced exposure id registers nothing and succeeds.
    EXPECT_TRUE(factory.SetupReverse(state, Attributes({{"id", "vol"}}), "x_"));
    EXPECT_EQ(model.GetObjects().GetObject("vol.x_reverse"), nullptr);
}

// The attribute sets the period to 25 at once, while the parameter's default stays at 40, the
// period the state had before. The maximum comes from refresh_time_ms.max.
TEST_F(ModelAttributeHelpersTest, ExposesTheRefreshTimeWithItsOwnDefault)
{
    Require("t.refresh_time_ms");
    CHelperState state;
    ASSERT_TRUE(factory.SetupRefreshTime(
        state, Attributes({{"id", "t"}, {"refresh_time_ms", "25"}, {"refresh_time_ms.max", "500"}}),
        nullptr));
    EXPECT_EQ(state.period, 25);
    auto* const param =
        DataModel::FindParamObject(model.GetObjects(), "t.refresh_time_ms", nullptr, nullptr);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->GetInfo().GetType(), DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(param->GetInfo().GetMin(), 0.0);
    EXPECT_EQ(param->GetInfo().GetMax(), 500.0);
    EXPECT_EQ(param->GetInfo().GetDefault(), 40.0);
    EXPECT_STREQ(param->GetInfo().GetUnit(), "ms");
    // The value 60 lies inside the range 0 to 500 and differs from both 25 and 40, so finding it
    // in the state proves that this write arrived.
    param->SetValue(60.0);
    EXPECT_EQ(state.period, 60);
}

// The first call registers vol.reverse. The second builds the same id, which is taken, so the
// helper returns false and reports the duplicate once.
TEST_F(ModelAttributeHelpersTest, ASecondRegistrationFailsTheHelper)
{
    Require("vol.reverse");
    CHelperState state;
    EXPECT_TRUE(factory.SetupReverse(state, Attributes({{"id", "vol"}}), nullptr));
    EXPECT_FALSE(factory.SetupReverse(state, Attributes({{"id", "vol"}}), nullptr));
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "'vol.reverse' : this object identifier already exists, use "
                            "another identifier."});
}

} // namespace
} // namespace Mirren::AppEngine::Testing
