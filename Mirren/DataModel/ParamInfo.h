// Descriptions of numeric parameters: type, range, default, unit, and the text converter and
// position mapper through which the number is shown and moved.
#pragma once

#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/ParamValue.h"
#include "Mirren/DataModel/ObjectInfo.h"

#include <cstdint>
#include <memory>

namespace Mirren::DataModel::Objects
{

class IParamValueToText;
class IParamPositionMapper;
class CLinearPositionMapper;

// Stored in documents and presets as a 32-bit integer. Any number other than the four below is
// kept as it is and treated as real wherever the type is examined.
using ParamType = std::int32_t;
// Two states, the minimum and the maximum.
inline constexpr ParamType kParamTypeBoolean = Core::kParamTypeBoolean;
// Whole values.
inline constexpr ParamType kParamTypeInteger = Core::kParamTypeInteger;
// Any value.
inline constexpr ParamType kParamTypeReal = Core::kParamTypeReal;
// Two states like a boolean, for actions that fire when set to the maximum.
inline constexpr ParamType kParamTypeTrigger = Core::kParamTypeTrigger;

class IConstParamInfo : public virtual IConstObjectInfo
{
public:
    static constexpr const char* kInterfaceId = "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}";

    [[nodiscard]] virtual ParamType GetType() const = 0;
    // Never null: "" when no unit is set.
    [[nodiscard]] virtual const char* GetUnit() const = 0;
    // Null when the description has none (set to null, or copied from one without).
    [[nodiscard]] virtual const IParamValueToText* GetValueToText() const = 0;
    // Null when the description has none (set to null, or copied from one without).
    [[nodiscard]] virtual const IParamPositionMapper* GetPositionMapper() const = 0;
    // No relation between minimum, default and maximum is enforced.
    [[nodiscard]] virtual double GetMin() const = 0;
    [[nodiscard]] virtual double GetDefault() const = 0;
    [[nodiscard]] virtual double GetMax() const = 0;
    virtual ~IConstParamInfo() {}
};

class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo
{
public:
    using IObjectInfo::CopyFrom;

    // The numeric setters store and notify only when the argument differs from the stored value;
    // a NaN argument never differs. Nothing is clamped: a default outside the range and a
    // minimum above the maximum are stored as given.
    virtual void SetType(ParamType type) = 0;
    // The text is copied; null unsets it. Notifies on every call.
    virtual void SetUnit(const char* unit) = 0;
    virtual void SetMin(double min) = 0;
    virtual void SetDefault(double defaultValue) = 0;
    virtual void SetMax(double max) = 0;
    // With takeOwnership the description deletes the converter when it is replaced or destroyed;
    // without, the caller keeps it alive while it is set. Null leaves the description without
    // converter. Notifies on every call.
    virtual void SetValueToText(IParamValueToText* valueToText, bool takeOwnership) = 0;
    // The same for the position mapper.
    virtual void SetPositionMapper(IParamPositionMapper* positionMapper, bool takeOwnership) = 0;
    // Name, comment, a clone of the metadata, type, unit, range, default and clones of the
    // other's converter and mapper (owned; none where the other has none); notifies once. other
    // must not be null.
    virtual void CopyFrom(const IConstParamInfo* other) = 0;
    virtual ~IParamInfo() {}
};

// A parameter description. Unless given another mapper it maps positions linearly over its own
// range with a built-in mapper that follows every change of type, minimum and maximum.
class CParamInfo : public CObjectInfo, public virtual IParamInfo, public virtual IConstParamInfo
{
public:
    // Texts are copied, metadata cloned. A given converter and mapper are taken over. A null
    // converter is replaced by an owned "{value}" converter formatting with "%.0f" for boolean,
    // integer and trigger types and "%.2f" otherwise; a null mapper selects the built-in mapper.
    CParamInfo(ParamType type, double min, double max, double defaultValue,
               const char* name = nullptr, const char* unit = nullptr,
               const char* comment = nullptr, IParamValueToText* valueToText = nullptr,
               IParamPositionMapper* positionMapper = nullptr,
               const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    // Every field, with owned clones of the other's converter and mapper (also when the other
    // uses its built-in mapper; none where the other has none).
    CParamInfo(const CParamInfo& other);
    explicit CParamInfo(const IConstParamInfo& other);
    CParamInfo& operator=(const CParamInfo& other);
    ~CParamInfo() override;

    using CObjectInfo::CopyFrom;

    [[nodiscard]] ParamType GetType() const override { return type; }
    [[nodiscard]] const char* GetUnit() const override { return unit.c_str(); }
    [[nodiscard]] const IParamValueToText* GetValueToText() const override
    {
        return valueToText.GetObject();
    }
    [[nodiscard]] const IParamPositionMapper* GetPositionMapper() const override
    {
        return positionMapper.GetObject();
    }
    [[nodiscard]] double GetMin() const override { return min; }
    [[nodiscard]] double GetDefault() const override { return defaultValue; }
    [[nodiscard]] double GetMax() const override { return max; }

    void SetType(ParamType newType) override;
    void SetUnit(const char* newUnit) override;
    void SetMin(double newMin) override;
    void SetDefault(double newDefault) override;
    void SetMax(double newMax) override;
    void SetValueToText(IParamValueToText* newValueToText, bool takeOwnership) override;
    void SetPositionMapper(IParamPositionMapper* newPositionMapper, bool takeOwnership) override;
    void CopyFrom(const IConstParamInfo* other) override;

    // The parameter copy, except that of the other's object part only name and comment are
    // taken: this description keeps its own metadata. Notifies once.
    virtual void CopyWithoutMetadata(const IConstParamInfo& other);

private:
    // Everything but the object part, without notifying.
    void StoreParamPart(const IConstParamInfo& other);

    ParamType type;
    Core::CCharString unit;
    double min;
    double max;
    double defaultValue;
    // Always present; the mapper holder points at it unless another mapper was set.
    std::unique_ptr<CLinearPositionMapper> linearMapper;
    Core::TOwnership<IParamValueToText> valueToText;
    Core::TOwnership<IParamPositionMapper> positionMapper;
};

} // namespace Mirren::DataModel::Objects
