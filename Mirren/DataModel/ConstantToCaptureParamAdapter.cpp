// The constant read through on every call, under a description of its own.
#include "Mirren/DataModel/ConstantToCaptureParamAdapter.h"

#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/Math/Constant.h"

namespace Mirren::DataModel::Objects
{

namespace
{

// What the adapter reads when it is given no constant; it matches the 0 that its description
// starts with.
constexpr double kDefaultConstantValue = 0.0;

} // namespace

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(const Math::IConstant* constant,
                                                               bool takeOwnership)
    : info(kParamTypeReal, 0.0, 0.0, 0.0)
{
    // The parameter hides the member of the same name, hence this->. Either branch leaves the
    // member set, which is why GetValue can dereference it untested. The replacement is owned
    // whatever takeOwnership says, since no caller holds a pointer to it.
    if (constant == nullptr)
        this->constant.Reset(new Math::CConstant(kDefaultConstantValue), true);
    else
        this->constant.Reset(constant, takeOwnership);
}

CConstantToCaptureParamAdapter::~CConstantToCaptureParamAdapter() = default;

double CConstantToCaptureParamAdapter::GetValue() const
{
    return constant->GetValue();
}

const char* CConstantToCaptureParamAdapter::GetValueAsText() const
{
    return ValueToTextWithUnit(info, GetValue());
}

} // namespace Mirren::DataModel::Objects
