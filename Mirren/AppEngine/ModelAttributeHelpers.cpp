// The attribute helpers of the model element creators: object, parameter and string descriptions,
// value formats, and the enabled, refresh-time and reverse states that many objects carry, each
// optionally exposed as a parameter sub-object of the element's object. Not RT: parse time only.
#include "Mirren/AppEngine/FileLoaderEntry.h"
#include "Mirren/AppEngine/FlagSubObject.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamDataToText.h"
#include "Mirren/DataModel/ParamTextEnumValueBuilderString.h"
#include "Mirren/DataModel/ParamTypeReader.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/Reverse.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;
using Core::CCharString;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IParamInfo;

// Both numeric converters made below start with one decimal, so 12.34 reads "12.3" until a valid
// value_format replaces it.
constexpr const char* kNumberFormat = "%.1f";
constexpr const char* kValueTemplate = "{value}";
// Preset upper limit of the exposed refresh-time parameter only; the attribute itself is applied
// without being compared with it.
constexpr int kMaxRefreshTimeMs = 1000000;

// prefix + name; a null prefix gives name.
[[nodiscard]] CCharString Prefixed(const char* prefix, const char* name)
{
    CCharString text(prefix);
    text.Append(name);
    return text;
}

// Turns the name of a state into the prefix of its own attributes: "value_format" becomes
// "value_format.", and Prefixed then gives "value_format.name" or "value_format.comment".
[[nodiscard]] CCharString SubPrefix(const char* name)
{
    CCharString text(name);
    text.Append(".");
    return text;
}

// The result is the offset of the last text from the first, not the number of texts: "A;B;C" gives
// 2, so a parameter with min 1 ends at max 3. A null or empty list gives 0, as does a single text.
[[nodiscard]] int CountSeparators(const char* list)
{
    int count = 0;
    for (const char* c = list; c != nullptr && *c != 0; ++c)
        count += *c == ';' ? 1 : 0;
    return count;
}

// Re-applies the enumeration builder when the value format sub-object is written.
class CReapplyEnumCommand final : public Core::ICommand
{
public:
    // Keeps only a reference, so the builder has to outlive this command; in ReadParamTextExposure
    // the model holds both.
    explicit CReapplyEnumCommand(DataModel::Objects::CParamTextEnumValueBuilderString& builder)
        : builder(builder)
    {
    }
    void Execute() override
    {
        // The text is copied first, so SetValue is never handed the pointer that the builder
        // itself returned.
        const CCharString text(builder.GetValue());
        builder.SetValue(text.c_str());
    }

private:
    DataModel::Objects::CParamTextEnumValueBuilderString& builder;
};

} // namespace

// An absent attribute gives current without a message. One that converts to infinity or NaN gives
// current as well, but with a warning, so callers can pass the result straight to a min, max or
// default setter and the old number stays in place.
double CSkinModelFactory::ReadFiniteNumber(const IConstNamedAttributes& attributes,
                                           const char* name, double current) const
{
    const char* const text = attributes.GetValue(name);
    if (text == nullptr)
        return current;
    const double value = attributes.GetDoubleValue(name, current);
    if (std::isfinite(value))
        return value;
    CCharString message(parser != nullptr ? parser->GetCurrentElementName() : nullptr);
    message.Append(", '");
    message.Append(name);
    message.Append("' : '");
    message.Append(text);
    message.Append("' is not a finite number, ignored (");
    message.Append(parser != nullptr ? parser->GetCurrentFile() : nullptr);
    message.Append(":");
    message.Append(std::to_string(parser != nullptr ? parser->GetCurrentLine() : 0).c_str());
    message.Append(")");
    Log(message.c_str(), Core::kMessageTypeWarning);
    return current;
}

// Each entry of the list needs an attribute of its own that names the loader class: with a null
// prefix "*.wav;*.*" asks for "wav_file_loader" and "ANY_file_loader". A bad entry is logged and
// makes the result false, but the loop goes on, so the good entries are still added. isModified is
// only ever raised here, so a true from the caller survives.
bool CSkinModelFactory::ReadFileLoaders(const IConstNamedAttributes& attributes, const char* prefix,
                                        DataModel::Objects::CMTSharedMetadata& metadata,
                                        bool& isModified)
{
    const char* const list = attributes.GetValue(Prefixed(prefix, "load_file_types").c_str());
    if (list == nullptr || *list == 0)
        return true;
    bool result = true;
    const std::string text(list);
    size_t start = 0;
    // The bound includes the size itself because start moves one past each separator. For "a;b" it
    // takes the values 0, 2 and 4, and 4 ends the loop. A trailing ";" therefore yields one more,
    // empty type, which is reported as a missing "_file_loader" attribute.
    while (start <= text.size())
    {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string type = text.substr(start, end - start);
        start = end + 1;
        // The full wildcard has to be tested before the "*." rule, which would otherwise shorten
        // "*.*" to "*".
        if (type == "*.*")
            type = "ANY";
        else if (type.compare(0, 2, "*.") == 0)
            type.erase(0, 2);
        // This name serves twice: it is the attribute that holds the class id and also the name
        // under which the entry is stored in the metadata.
        CCharString name(prefix);
        name.Append(type.c_str());
        name.Append("_file_loader");
        const char* const classId = attributes.GetValue(name.c_str());
        if (classId == nullptr || *classId == 0)
        {
            CCharString message("missing ");
            message.Append(name);
            message.Append(" attribute");
            Log(message.c_str(), Core::kMessageTypeError);
            result = false;
            continue;
        }
        // The class must be registered for the loader interface; an id registered only for some
        // other interface is refused here, while parsing, and not when a file is loaded.
        if (!Runtime::IsObjectRegistered(classId,
                                         DataModel::Objects::IDynamicPropertyValueLoader::kInterfaceId))
        {
            CCharString message(classId);
            message.Append(": invalid file loader type");
            Log(message.c_str(), Core::kMessageTypeError);
            result = false;
            continue;
        }
        const CFileLoaderEntry entry(name.c_str(), classId);
        metadata.AddObjectsFactory(&entry);
        isModified = true;
    }
    return result;
}

// Name and comment are written only when their attributes exist, so values preset by the caller
// stay. Locking, contexts and file loaders are gathered in a local metadata object first. A false
// result comes from the file loaders alone, and everything else that was read has been applied by
// then.
bool CSkinModelFactory::ReadObjectInfo(DataModel::IObjectInfo& info,
                                       const IConstNamedAttributes& attributes, const char* prefix)
{
    if (const char* name = attributes.GetValue(Prefixed(prefix, "name").c_str()))
        info.SetName(name);
    if (const char* comment = attributes.GetValue(Prefixed(prefix, "comment").c_str()))
        info.SetComment(comment);
    DataModel::Objects::CMTSharedMetadata metadata;
    bool isModified = false;
    if (const char* locked = attributes.GetValue(Prefixed(prefix, "locked").c_str()))
    {
        // "always" sets the lock itself, and "never" writes nothing, just as if the attribute were
        // absent. Any other text sets the lock's default: "true" and "1" make it locked, and the
        // rest, such as "false" or an empty text, make it unlocked.
        if (std::strcmp(locked, "always") == 0)
        {
            metadata.SetLocked();
            isModified = true;
        }
        else if (std::strcmp(locked, "never") != 0)
        {
            metadata.SetLockedDefault(std::strcmp(locked, "true") == 0 ||
                                      std::strcmp(locked, "1") == 0);
            isModified = true;
        }
    }
    if (const char* context = attributes.GetValue(Prefixed(prefix, "lock_context").c_str()))
    {
        metadata.SetLockContext(context);
        isModified = true;
    }
    // An empty persistence_context counts as absent, while an empty lock_context is passed on
    // above.
    const char* const persistence =
        attributes.GetValue(Prefixed(prefix, "persistence_context").c_str());
    if (persistence != nullptr && *persistence != 0)
    {
        metadata.SetPersistenceContext(persistence);
        isModified = true;
    }
    const bool result = ReadFileLoaders(attributes, prefix, metadata, isModified);
    // Without this test a description with none of these attributes would have its metadata set to
    // an empty object.
    if (isModified)
        info.SetMetadata(&metadata);
    return result;
}

// Reads the same attributes as ReadObjectInfo, one level down: for "count" they are "count.name",
// "count.comment", "count.locked" and so on.
bool CSkinModelFactory::ReadSubObjectInfo(DataModel::IObjectInfo& info,
                                          const IConstNamedAttributes& attributes,
                                          const char* name)
{
    return ReadObjectInfo(info, attributes, SubPrefix(name).c_str());
}

// The caller must preset the range and default, because an absent or non-finite attribute leaves
// the current number. The parameter type is not read here, so callers choose it themselves.
bool CSkinModelFactory::ReadSubParamInfo(IParamInfo& info, const IConstNamedAttributes& attributes,
                                         const char* name)
{
    const bool result = ReadSubObjectInfo(info, attributes, name);
    const CCharString prefix(SubPrefix(name));
    info.SetMax(ReadFiniteNumber(attributes, Prefixed(prefix.c_str(), "max").c_str(), info.GetMax()));
    info.SetMin(ReadFiniteNumber(attributes, Prefixed(prefix.c_str(), "min").c_str(), info.GetMin()));
    info.SetDefault(ReadFiniteNumber(attributes, Prefixed(prefix.c_str(), "default").c_str(),
                                     info.GetDefault()));
    return result;
}

// A bad format only warns and keeps the converter's present one, so the result is true in every
// case. value_format is also the only option left alone when absent: the other four setters are
// called each time, with -1 for missing significant digits, and so overwrite earlier settings of
// the converter.
bool CSkinModelFactory::ReadValueFormat(CParamValueToText& converter,
                                        const IConstNamedAttributes& attributes, const char* prefix)
{
    if (const char* format = attributes.GetValue(Prefixed(prefix, "value_format").c_str()))
    {
        if (CParamValueToText::IsValidValueFormat(format))
            converter.SetValueFormat(format);
        else
        {
            CCharString message(parser != nullptr ? parser->GetCurrentElementName() : nullptr);
            message.Append(", '");
            message.Append(format);
            message.Append("' : Invalid value format. Using default.");
            Log(message.c_str(), Core::kMessageTypeWarning);
        }
    }
    converter.SetValueSuffix(attributes.IsTrue(Prefixed(prefix, "value_suffix").c_str()));
    converter.SetDropTrailingZeros(
        attributes.IsTrue(Prefixed(prefix, "drop_trailing_zeros").c_str()));
    converter.SetSignificantDigits(
        attributes.GetIntValue(Prefixed(prefix, "significant_digits").c_str(), -1));
    converter.SetAddSpaceAfterValue(
        attributes.IsTrue(Prefixed(prefix, "add_space_after_value").c_str()));
    return true;
}

// The template and the number options are separate: "content" replaces the template only when
// present, and the number options go to the converter's inner number format.
bool CSkinModelFactory::ReadDataToText(DataModel::Objects::CParamDataToText& converter,
                                       const IConstNamedAttributes& attributes, const char* prefix)
{
    if (const char* content = attributes.GetValue(Prefixed(prefix, "content").c_str()))
        converter.SetTemplate(content);
    return ReadValueFormat(converter.GetNumberFormat(), attributes, prefix);
}

bool CSkinModelFactory::ReadStringInfo(DataModel::Objects::IStringInfo& info,
                                       const IConstNamedAttributes& attributes, const char* prefix)
{
    const bool result = ReadObjectInfo(info, attributes, prefix);
    if (const char* text = attributes.GetValue("default"))
        info.SetDefault(text);
    return result;
}

// The order matters. The type comes first because it can preset the range, the range comes before
// the converter because an enumeration starts at min, and a default given as text comes last
// because it needs the converter. Most problems with numbers only warn; false comes from the
// object attributes or from a failed registration of an exposed text state.
bool CSkinModelFactory::ReadParamInfo(IParamInfo& info, const IConstNamedAttributes& attributes,
                                      const char* prefix)
{
    const CCharString typeName(Prefixed(prefix, "type"));
    info.SetType(DataModel::Objects::ReadParamType(attributes, typeName.c_str(), info.GetType()));
    // Set before the max and min attributes are read, so these can still override the 0 to 1
    // range.
    if (info.GetType() == DataModel::Objects::kParamTypeBoolean ||
        info.GetType() == DataModel::Objects::kParamTypeTrigger)
    {
        info.SetMin(0.0);
        info.SetMax(1.0);
    }
    const CCharString maxName(Prefixed(prefix, "max"));
    // Remembered here because info.GetMax() alone cannot tell a max given in the element from one
    // preset by the caller.
    const bool hasMax = attributes.GetValue(maxName.c_str()) != nullptr;
    info.SetMax(ReadFiniteNumber(attributes, maxName.c_str(), info.GetMax()));
    info.SetMin(ReadFiniteNumber(attributes, Prefixed(prefix, "min").c_str(), info.GetMin()));
    const CCharString defaultName(Prefixed(prefix, "default"));
    info.SetDefault(ReadFiniteNumber(attributes, defaultName.c_str(), info.GetDefault()));
    info.SetUnit(attributes.GetValue(Prefixed(prefix, "unit").c_str()));
    bool result = ReadObjectInfo(info, attributes, prefix);

    const CCharString enumName(Prefixed(prefix, "enum_values"));
    CCharString enumId;
    CCharString formatId;
    bool isMinReferenced = false;
    // These sub-objects are named after the element's id, so without one the plain converters
    // below are used. A reference to "min" also selects the builder, even when neither the list
    // nor the format is exposed; both ids then stay empty.
    if (const char* id = attributes.GetValue("id"); id != nullptr && *id != 0)
    {
        enumId = GetExposureId(attributes, prefix, "enum_values");
        formatId = GetExposureId(attributes, prefix, "value_format");
        isMinReferenced = !GetExposureId(attributes, prefix, "min").IsEmpty();
    }
    const char* const list = attributes.GetValue(enumName.c_str());
    // The call stands before "&& result", so the sub-objects are registered even when
    // ReadObjectInfo has failed.
    if (!enumId.IsEmpty() || !formatId.IsEmpty() || isMinReferenced)
        result = ReadParamTextExposure(info, attributes, prefix, enumId, formatId) && result;
    else if (attributes.IsValue(typeName.c_str(), "enumeration"))
    {
        // The first text belongs to min, with its fraction cut off: min 1.7 starts the list at 1.
        auto* const enumToText =
            new CEnumToText(list, static_cast<int32_t>(std::trunc(info.GetMin())), false);
        enumToText->SetCaseSensitive(attributes.IsTrue(Prefixed(prefix, "case_sensitive").c_str()));
        info.SetValueToText(enumToText, true);
        const int count = CountSeparators(list);
        // The list decides the range. With min 1 and "A;B;C" the count is 2 and max becomes 3; a
        // given max of 5 has a difference of 4, so it brings a warning and is replaced by 3. The
        // result stays unaffected.
        if (hasMax && info.GetMax() - info.GetMin() != count)
            Log("the number of values in the enumeration list is different from specified "
                "min/max range",
                Core::kMessageTypeWarning);
        info.SetMax(info.GetMin() + count);
    }
    else
    {
        auto* const number = new CParamValueToText(kNumberFormat, false, kValueTemplate);
        (void)ReadValueFormat(*number, attributes, prefix);
        info.SetValueToText(number, true);
    }
    // Lets an enumeration name its default by text: with "Off;On" and min 0, a default of "On"
    // becomes 1. If the converter does not accept the text, the default set earlier remains.
    const char* const defaultText = attributes.GetValue(defaultName.c_str());
    double value = 0.0;
    if (list != nullptr && defaultText != nullptr && info.GetValueToText() != nullptr &&
        info.GetValueToText()->TextToValue(defaultText, &value))
        info.SetDefault(value);
    return result;
}

// One builder takes over the text of the parameter, using the number converter made here. It goes
// to the model in either case: under enumId when the list is exposed, otherwise without an id. The
// value format gets a string sub-object of its own only when formatId is set. The result is false
// when a description could not be read fully or the model refused a sub-object.
bool CSkinModelFactory::ReadParamTextExposure(IParamInfo& info,
                                              const IConstNamedAttributes& attributes,
                                              const char* prefix, const CCharString& enumId,
                                              const CCharString& formatId)
{
    auto* const number = new CParamValueToText(kNumberFormat, false, kValueTemplate);
    (void)ReadValueFormat(*number, attributes, nullptr);
    auto* const builder = new DataModel::Objects::CParamTextEnumValueBuilderString(&info, number);
    builder->SetCaseSensitive(attributes.IsTrue(Prefixed(prefix, "case_sensitive").c_str()));
    if (const char* text = attributes.GetValue("out_of_bounds_value"))
        builder->SetOutOfBoundsText(text);
    const char* const list = attributes.GetValue(Prefixed(prefix, "enum_values").c_str());
    const CCharString typeName(Prefixed(prefix, "type"));
    // The list is given to the builder for enumerations only. The range follows the same rule as
    // in ReadParamInfo, so "A;B" with min 0 ends at max 1, and the list is also the default of the
    // exposed string.
    if (list != nullptr && attributes.IsValue(typeName.c_str(), "enumeration"))
    {
        const int count = CountSeparators(list);
        if (attributes.GetValue(Prefixed(prefix, "max").c_str()) != nullptr &&
            info.GetMax() - info.GetMin() != count)
            Log("the number of values in the enumeration list is different from specified "
                "min/max range",
                Core::kMessageTypeWarning);
        info.SetMax(info.GetMin() + count);
        builder->GetWritableInfo().SetDefault(list);
        builder->SetValue(list);
    }
    // Set before the sub-attributes are read, so that "enum_values.name" can replace it.
    builder->GetWritableInfo().SetName("Enum Values");
    bool result = true;
    ISkinModel* const target = model;
    if (!enumId.IsEmpty())
    {
        result = ReadSubObjectInfo(builder->GetWritableInfo(), attributes,
                                   Prefixed(prefix, "enum_values").c_str());
        if (!target->AddStringDisconnect(enumId.c_str(), builder, requiredIds, true))
        {
            // The model keeps a refused builder until it is released, without disconnecting it:
            // it must let go of the description now, which may be gone by then.
            builder->Disconnect();
            result = false;
        }
    }
    else
        target->AddDisconnect(builder, true);
    // With no reference to the format, the number converter stays as configured above and needs
    // neither wrapper nor listener.
    if (formatId.IsEmpty())
        return result;
    CStringInfo formatInfo(formatId.c_str());
    result = ReadSubObjectInfo(formatInfo, attributes, Prefixed(prefix, "value_format").c_str()) &&
             result;
    // The short value format, which the wrapper's setter accepts back (".2", or "" for none).
    formatInfo.SetDefault(number->GetValueFormat());
    // The wrapper works on the very converter that was given to the builder, so a written format
    // reaches the builder's numbers too; the command below then makes the builder take its list
    // again.
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<DataModel::CValueFormatWrapper>(
        number, formatInfo, &CParamValueToText::GetValueFormat, &CParamValueToText::SetValueFormat,
        nullptr, nullptr);
    auto* const reapply = new CReapplyEnumCommand(*builder);
    // Connected before the model receives the wrapper, so no write made through the model can miss
    // the listener.
    wrapper->GetValueChangedEvent().AddListener(*reapply);
    result = target->AddString(formatId.c_str(), wrapper, requiredIds, true) && result;
    // Taken after the wrapper, so it goes first; the wrapper's event dies with the wrapper.
    target->AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(reapply));
    return result;
}

// An empty result means that the state needs no sub-object. For id "gain" and state "min" it is
// "gain.min", and a prefix "x." makes it "gain.x.min". Without requiredIds nothing counts as
// exposed, the reverse of IsReferenced in the collection elements, where a null list means that
// everything is wanted.
CCharString CSkinModelFactory::GetExposureId(const IConstNamedAttributes& attributes,
                                             const char* prefix, const char* state) const
{
    const char* const id = attributes.GetValue("id");
    if (id == nullptr || *id == 0 || requiredIds == nullptr)
        return {};
    CCharString exposureId(id);
    exposureId.Append(".");
    exposureId.Append(prefix);
    exposureId.Append(state);
    return requiredIds->IsExposed(exposureId.c_str()) ? exposureId : CCharString();
}

// Only the object attributes of a flag can be set from the element. Range, texts, default and type
// are written after them and are fixed: the first text stands for 0, the second for 1, and the
// default is the isOn passed in.
bool CSkinModelFactory::ReadFlagInfo(IParamInfo& info, const IConstNamedAttributes& attributes,
                                     const char* name, const char* texts, bool isOn)
{
    const bool result = ReadSubObjectInfo(info, attributes, name);
    info.SetMin(0.0);
    info.SetMax(1.0);
    info.SetValueToText(new CEnumToText(texts, 0, false), true);
    info.SetDefault(isOn ? 1.0 : 0.0);
    info.SetType(DataModel::Objects::kParamTypeBoolean);
    return result;
}

// The state is applied to the object whether or not it is exposed. The test is for a false value,
// so an element without the attribute is enabled. When "<id>.enabled" is exposed, the sub-object
// is tied to the object's own changed event, so it can follow changes made elsewhere.
bool CSkinModelFactory::SetupEnabledState(Core::IEnable& object,
                                          const IConstNamedAttributes& attributes,
                                          const char* prefix)
{
    const CCharString name(Prefixed(prefix, "enabled"));
    object.SetEnabled(!attributes.IsFalse(name.c_str()));
    const CCharString id(GetExposureId(attributes, prefix, "enabled"));
    if (id.IsEmpty())
        return true;
    return RegisterFlagSubObject<DataModel::CEnabledWrapper>(
        *this, id.c_str(), attributes, name.c_str(), DataModel::kEnabledTexts, object,
        &Core::IConstEnable::IsEnabled, &Core::IEnable::SetEnabled,
        &object.GetEnabledChangedEvent());
}

bool CSkinModelFactory::SetupRefreshTime(Core::IRefreshTime& object,
                                         const IConstNamedAttributes& attributes,
                                         const char* name)
{
    const char* const attribute = name != nullptr ? name : "refresh_time_ms";
    // Taken before the attribute is applied: it is the fallback when the attribute is absent and,
    // further down, the preset default of the exposed parameter.
    const int before = object.GetRefreshTime();
    object.SetRefreshTime(attributes.GetIntValue(attribute, before));
    const CCharString id(GetExposureId(attributes, nullptr, attribute));
    if (id.IsEmpty())
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
    info.SetMin(0.0);
    info.SetUnit("ms");
    info.SetMax(kMaxRefreshTimeMs);
    info.SetDefault(before);
    // Attributes such as "refresh_time_ms.max" can replace the limits and the default preset
    // above, but not the unit or the type.
    bool result = ReadSubParamInfo(info, attributes, attribute);
    info.SetType(DataModel::Objects::kParamTypeInteger);
    // AddParam is evaluated before result, so the parameter is registered even if its description
    // had a faulty file loader.
    result = model->AddParam(id.c_str(),
                             DataModel::CreateCaptureValueWrapper<DataModel::CRefreshTimeWrapper>(
                                 &object, info, &Core::IRefreshTime::GetRefreshTime,
                                 &Core::IRefreshTime::SetRefreshTime, nullptr, nullptr),
                             requiredIds, true) &&
             result;
    return result;
}

// Mirrors SetupEnabledState with the opposite default: only a true value reverses, so an absent
// attribute leaves the object running forwards.
bool CSkinModelFactory::SetupReverse(DataModel::IReverse& object,
                                     const IConstNamedAttributes& attributes, const char* prefix)
{
    const CCharString name(Prefixed(prefix, "reverse"));
    object.SetReverse(attributes.IsTrue(name.c_str()));
    const CCharString id(GetExposureId(attributes, prefix, "reverse"));
    if (id.IsEmpty())
        return true;
    return RegisterFlagSubObject<DataModel::CReverseWrapper>(
        *this, id.c_str(), attributes, name.c_str(), DataModel::kReverseTexts, object,
        &DataModel::IReverse::IsReversed, &DataModel::IReverse::SetReverse,
        &object.GetReverseChangedEvent());
}

} // namespace Mirren::AppEngine
