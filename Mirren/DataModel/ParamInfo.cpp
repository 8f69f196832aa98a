// Parameter descriptions: the numeric setters notify only on a change, and the built-in linear
// mapper follows type and range so that a description without a mapper of its own maps its range.
#include "Mirren/DataModel/ParamInfo.h"

#include "Mirren/DataModel/LinearPositionMapper.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <cmath>

namespace Mirren::DataModel::Objects
{

namespace
{

constexpr char kDefaultTextTemplate[] = "{value}";
// Two-state and whole-number types show no decimals.
constexpr char kWholeNumberFormat[] = "%.0f";
constexpr char kRealNumberFormat[] = "%.2f";

[[nodiscard]] IParamValueToText* MakeDefaultValueToText(ParamType type)
{
    const bool isWholeNumber =
        type == kParamTypeBoolean || type == kParamTypeInteger || type == kParamTypeTrigger;
    return new CParamValueToText(isWholeNumber ? kWholeNumberFormat : kRealNumberFormat, false,
                                 kDefaultTextTemplate);
}

// A NaN argument is never a change. A stored NaN (from a constructor) is replaced by any number,
// so that it cannot get stuck.
[[nodiscard]] bool IsChange(double stored, double argument)
{
    if (std::isnan(argument))
        return false;
    return std::isnan(stored) || stored < argument || stored > argument;
}

template<typename T>
[[nodiscard]] T* CloneOrNull(const T* source)
{
    return source == nullptr ? nullptr : source->Clone();
}

} // namespace

CParamInfo::CParamInfo(ParamType type, double min, double max, double defaultValue,
                       const char* name, const char* unit, const char* comment,
                       IParamValueToText* valueToText, IParamPositionMapper* positionMapper,
                       const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata), type(type), unit(unit), min(min), max(max),
      defaultValue(defaultValue),
      linearMapper(std::make_unique<CLinearPositionMapper>(type, min, max)),
      valueToText(valueToText != nullptr ? valueToText : MakeDefaultValueToText(type), true)
{
    if (positionMapper != nullptr)
        this->positionMapper.Reset(positionMapper, true);
    else
        this->positionMapper.Reset(linearMapper.get(), false);
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : CParamInfo(static_cast<const IConstParamInfo&>(other))
{
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : CObjectInfo(other), type(other.GetType()), unit(other.GetUnit()), min(other.GetMin()),
      max(other.GetMax()), defaultValue(other.GetDefault()),
      linearMapper(std::make_unique<CLinearPositionMapper>(type, min, max)),
      valueToText(CloneOrNull(other.GetValueToText()), true),
      positionMapper(CloneOrNull(other.GetPositionMapper()), true)
{
}

CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
    CopyFrom(static_cast<const IConstParamInfo*>(&other));
    return *this;
}

CParamInfo::~CParamInfo() = default;

void CParamInfo::SetType(ParamType newType)
{
    if (newType == type)
        return;
    type = newType;
    linearMapper->SetType(type);
    NotifyChanged();
}

void CParamInfo::SetUnit(const char* newUnit)
{
    StoreText(unit, newUnit);
    NotifyChanged();
}

void CParamInfo::SetMin(double newMin)
{
    if (!IsChange(min, newMin))
        return;
    min = newMin;
    linearMapper->SetMin(min);
    NotifyChanged();
}

void CParamInfo::SetDefault(double newDefault)
{
    if (!IsChange(defaultValue, newDefault))
        return;
    defaultValue = newDefault;
    NotifyChanged();
}

void CParamInfo::SetMax(double newMax)
{
    if (!IsChange(max, newMax))
        return;
    max = newMax;
    linearMapper->SetMax(max);
    NotifyChanged();
}

void CParamInfo::SetValueToText(IParamValueToText* newValueToText, bool takeOwnership)
{
    valueToText.Reset(newValueToText, takeOwnership);
    NotifyChanged();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* newPositionMapper, bool takeOwnership)
{
    positionMapper.Reset(newPositionMapper, takeOwnership);
    NotifyChanged();
}

void CParamInfo::CopyFrom(const IConstParamInfo* other)
{
    StoreObjectPart(*other);
    StoreParamPart(*other);
    NotifyChanged();
}

void CParamInfo::CopyWithoutMetadata(const IConstParamInfo& other)
{
    StoreNameAndComment(other);
    StoreParamPart(other);
    NotifyChanged();
}

void CParamInfo::StoreParamPart(const IConstParamInfo& other)
{
    defaultValue = other.GetDefault();
    max = other.GetMax();
    min = other.GetMin();
    type = other.GetType();
    StoreText(unit, other.GetUnit());
    linearMapper->SetMax(max);
    linearMapper->SetMin(min);
    linearMapper->SetType(type);
    // Cloned before the holders let their old objects go: other may be this description, and a
    // copy of a description that maps with its built-in mapper owns a linear mapper of its own.
    valueToText.Reset(CloneOrNull(other.GetValueToText()), true);
    positionMapper.Reset(CloneOrNull(other.GetPositionMapper()), true);
}

} // namespace Mirren::DataModel::Objects
