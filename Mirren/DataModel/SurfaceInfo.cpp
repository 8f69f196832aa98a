// Surface descriptions: three parameter axes whose changes the description forwards, and a
// default surface that is either set explicitly or a constant at the z axis's default.
#include "Mirren/DataModel/SurfaceInfo.h"

#include "Mirren/Math/ConstantBinaryFunction.h"

namespace Mirren::DataModel::Objects
{

namespace
{

// A new axis: real, with minimum, maximum and default 0.
constexpr double kNewSurfaceAxisValue = 0.0;

[[nodiscard]] Math::IBinaryFunction* CloneOrNull(const Math::IBinaryFunction* source)
{
    return source == nullptr ? nullptr : source->Clone();
}

} // namespace

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment)
    : CObjectInfo(name, comment),
      xInfo(kParamTypeReal, kNewSurfaceAxisValue, kNewSurfaceAxisValue, kNewSurfaceAxisValue),
      yInfo(kParamTypeReal, kNewSurfaceAxisValue, kNewSurfaceAxisValue, kNewSurfaceAxisValue),
      zInfo(kParamTypeReal, kNewSurfaceAxisValue, kNewSurfaceAxisValue, kNewSurfaceAxisValue),
      axisListener(this, &CSurfaceInfo::OnAxisChanged)
{
    AttachAxisListener();
}

CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other)
    : CObjectInfo(other), xInfo(other.xInfo), yInfo(other.yInfo), zInfo(other.zInfo),
      axisListener(this, &CSurfaceInfo::OnAxisChanged),
      explicitDefault(CloneOrNull(other.explicitDefault.get()))
{
    AttachAxisListener();
}

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other)
{
    CopyFrom(static_cast<const IConstSurfaceInfo*>(&other));
    return *this;
}

CSurfaceInfo::~CSurfaceInfo()
{
    DetachAxisListener();
}

const Math::IBinaryFunction& CSurfaceInfo::GetDefault() const
{
    if (explicitDefault != nullptr)
        return *explicitDefault;
    if (constantDefault == nullptr)
        constantDefault = std::make_unique<Math::CConstantBinaryFunction>(zInfo.GetDefault());
    return *constantDefault;
}

void CSurfaceInfo::SetXInfo(const IConstParamInfo& newXInfo)
{
    xInfo.CopyFrom(&newXInfo);
}

void CSurfaceInfo::SetYInfo(const IConstParamInfo& newYInfo)
{
    yInfo.CopyFrom(&newYInfo);
}

void CSurfaceInfo::SetZInfo(const IConstParamInfo& newZInfo)
{
    zInfo.CopyFrom(&newZInfo);
}

void CSurfaceInfo::SetDefault(const Math::IBinaryFunction& defaultSurface)
{
    // Cloned first: defaultSurface may be the surface this description holds.
    std::unique_ptr<Math::IBinaryFunction> clone(defaultSurface.Clone());
    constantDefault.reset();
    explicitDefault = std::move(clone);
    NotifyChanged();
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo* other)
{
    // The axes' own events would each announce a copy that is not finished yet.
    DetachAxisListener();
    StoreObjectPart(*other);
    xInfo.CopyFrom(&other->GetXInfo());
    yInfo.CopyFrom(&other->GetYInfo());
    zInfo.CopyFrom(&other->GetZInfo());
    std::unique_ptr<Math::IBinaryFunction> clone(other->GetDefault().Clone());
    constantDefault.reset();
    explicitDefault = std::move(clone);
    AttachAxisListener();
    NotifyChanged();
}

void CSurfaceInfo::AttachAxisListener()
{
    xInfo.GetChangedEvent().AddListener(axisListener);
    yInfo.GetChangedEvent().AddListener(axisListener);
    zInfo.GetChangedEvent().AddListener(axisListener);
}

void CSurfaceInfo::DetachAxisListener()
{
    xInfo.GetChangedEvent().RemoveListener(axisListener);
    yInfo.GetChangedEvent().RemoveListener(axisListener);
    zInfo.GetChangedEvent().RemoveListener(axisListener);
}

void CSurfaceInfo::OnAxisChanged()
{
    constantDefault.reset();
    NotifyChanged();
}

} // namespace Mirren::DataModel::Objects
