// Parameters: limiting to the range on set, text in and out through the description's converter.
#include "Mirren/DataModel/CaptureParam.h"

#include "Mirren/DataModel/ParamValueText.h"

namespace Mirren::DataModel
{
template class TCaptureObject<Objects::IConstParamInfo, Objects::CParamInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

double LimitToRange(double value, const IConstParamInfo& info) noexcept
{
    // Written with comparisons that fail for NaN, so a NaN passes the first step and is replaced
    // by the maximum in the second.
    const double min = info.GetMin();
    const double max = info.GetMax();
    const double raised = min > value ? min : value;
    return raised < max ? raised : max;
}

CCaptureParam::CCaptureParam()
    : TCaptureObject(nullptr), infoListener(this, &CCaptureParam::OnInfoChanged)
{
    GetInfo().GetChangedEvent().AddListener(infoListener);
}

CCaptureParam::~CCaptureParam()
{
    GetInfo().GetChangedEvent().RemoveListener(infoListener);
}

const char* CCaptureParam::GetValueAsText() const
{
    return ValueToTextWithUnit(GetInfo(), GetValue());
}

void CCaptureParam::SetValueFromText(const char* text)
{
    SetParamValueFromText(GetInfo(), text, *this);
}

void CCaptureParam::StoreValue(double value)
{
    GetHolder().SetValue(isClamping ? LimitToRange(value, GetInfo()) : value);
}

void CCaptureParam::OnInfoChanged()
{
    ApplyValue(ReadValue());
}

} // namespace Mirren::DataModel::Objects
