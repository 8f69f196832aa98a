// Curve descriptions: two parameter axes whose changes the description forwards, and a default
// curve that is either set explicitly or a constant at the value axis's default.
#include "Mirren/DataModel/CurveInfo.h"

#include "Mirren/Math/ConstantFunction.h"

namespace Mirren::DataModel::Objects
{

namespace
{

// A new axis: real, with minimum, maximum and default 0.
constexpr double kNewAxisValue = 0.0;

[[nodiscard]] Math::IFunction* CloneOrNull(const Math::IFunction* source)
{
    return source == nullptr ? nullptr : source->Clone();
}

} // namespace

CCurveInfo::CCurveInfo(const char* name, const char* comment)
    : CObjectInfo(name, comment),
      inputInfo(kParamTypeReal, kNewAxisValue, kNewAxisValue, kNewAxisValue),
      valueInfo(kParamTypeReal, kNewAxisValue, kNewAxisValue, kNewAxisValue),
      axisListener(this, &CCurveInfo::OnAxisChanged)
{
    AttachAxisListener();
}

CCurveInfo::CCurveInfo(const char* name, const char* comment, const IConstParamInfo& inputAxis,
                       const IConstParamInfo& valueAxis, const Math::IFunction* defaultCurve)
    : CObjectInfo(name, comment), inputInfo(inputAxis), valueInfo(valueAxis),
      axisListener(this, &CCurveInfo::OnAxisChanged), explicitDefault(CloneOrNull(defaultCurve))
{
    AttachAxisListener();
}

CCurveInfo::CCurveInfo(const CCurveInfo& other)
    : CObjectInfo(other), inputInfo(other.inputInfo), valueInfo(other.valueInfo),
      axisListener(this, &CCurveInfo::OnAxisChanged),
      explicitDefault(CloneOrNull(other.explicitDefault.get()))
{
    AttachAxisListener();
}

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other)
{
    CopyFrom(static_cast<const IConstCurveInfo*>(&other));
    return *this;
}

CCurveInfo::~CCurveInfo()
{
    DetachAxisListener();
}

const Math::IFunction& CCurveInfo::GetDefault() const
{
    if (explicitDefault != nullptr)
        return *explicitDefault;
    if (constantDefault == nullptr)
        constantDefault = std::make_unique<Math::CConstantFunction>(valueInfo.GetDefault());
    return *constantDefault;
}

void CCurveInfo::SetInputInfo(const IConstParamInfo& newInputInfo)
{
    inputInfo.CopyFrom(&newInputInfo);
}

void CCurveInfo::SetValueInfo(const IConstParamInfo& newValueInfo)
{
    valueInfo.CopyFrom(&newValueInfo);
}

void CCurveInfo::SetDefault(const Math::IFunction& defaultCurve)
{
    // Cloned first: defaultCurve may be the curve this description holds.
    std::unique_ptr<Math::IFunction> clone(defaultCurve.Clone());
    constantDefault.reset();
    explicitDefault = std::move(clone);
    NotifyChanged();
}

void CCurveInfo::CopyFrom(const IConstCurveInfo* other)
{
    // The axes' own events would each announce a copy that is not finished yet.
    DetachAxisListener();
    StoreObjectPart(*other);
    inputInfo.CopyFrom(&other->GetInputInfo());
    valueInfo.CopyFrom(&other->GetValueInfo());
    std::unique_ptr<Math::IFunction> clone(other->GetDefault().Clone());
    constantDefault.reset();
    explicitDefault = std::move(clone);
    AttachAxisListener();
    NotifyChanged();
}

void CCurveInfo::AttachAxisListener()
{
    inputInfo.GetChangedEvent().AddListener(axisListener);
    valueInfo.GetChangedEvent().AddListener(axisListener);
}

void CCurveInfo::DetachAxisListener()
{
    inputInfo.GetChangedEvent().RemoveListener(axisListener);
    valueInfo.GetChangedEvent().RemoveListener(axisListener);
}

void CCurveInfo::OnAxisChanged()
{
    constantDefault.reset();
    NotifyChanged();
}

} // namespace Mirren::DataModel::Objects
