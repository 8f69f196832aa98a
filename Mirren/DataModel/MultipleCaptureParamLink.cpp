// The multiple parameter link: merging, thresholds and the writing of the targets.
#include "Mirren/DataModel/MultipleCaptureParamLink.h"

#include "Mirren/Core/Value.h"
#include "Mirren/DataModel/CaptureEquals.h"
#include "Mirren/DataModel/ParamPosition.h"
#include "Mirren/Math/Function.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Mirren::DataModel::Objects
{

namespace
{

constexpr double kMinLinkPosition = 0.0;
constexpr double kMaxLinkPosition = 1.0;

// The walk that merge functions take over values held elsewhere.
class CValuesIterator final : public MergeValues
{
public:
    // Keeps a reference, not a copy: the vector must outlive the iterator and keep its contents
    // during the walk.
    explicit CValuesIterator(const std::vector<const Core::TIConstValue<double>*>& values)
        : values(values)
    {
    }

    [[nodiscard]] bool IsDone() const override { return index >= values.size(); }
    void MoveToEnd() override { index = values.size(); }
    void First() override { index = 0; }
    // Stops at the size, so further calls at the end leave IsDone true.
    void Next() override
    {
        if (index < values.size())
            ++index;
    }
    // Valid only while IsDone is false; the index is not checked, and an empty list has no current
    // value even after First.
    [[nodiscard]] const Core::TIConstValue<double>* GetCurrent() const override
    {
        return values[index];
    }

private:
    const std::vector<const Core::TIConstValue<double>*>& values;
    std::size_t index = 0;
};

using PositionValue = Core::TValue<double, Core::CEventProvider, ParamFloatEquals>;

} // namespace

// The false marks the curve as not owned, because the response curve functions are shared.
CMultipleCaptureParamLink::CMultipleCaptureParamLink()
    : responseFunction(GetResponseCurveFunctions(kResponseCurveLinear).forward, false)
{
}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink() = default;

const Math::IFunction& CMultipleCaptureParamLink::GetResponseFunction() const
{
    return *responseFunction.GetObject();
}

void CMultipleCaptureParamLink::SetMergeFunction(MergeFunction merge)
{
    mergeFunction = merge;
    ResynchronizeUnlessTriggerOnModifyOnly();
}

void CMultipleCaptureParamLink::SetNormalized(bool isNormalized)
{
    if (isNormalized == normalized)
        return;
    normalized = isNormalized;
    ResynchronizeUnlessTriggerOnModifyOnly();
}

void CMultipleCaptureParamLink::SetReverse(bool isReversed)
{
    if (isReversed == reverse)
        return;
    reverse = isReversed;
    ResynchronizeUnlessTriggerOnModifyOnly();
    // Fires for a disabled or paused link too. Any update caused by the change has already
    // finished, so listeners run after the targets were written.
    reverseChanged.Notify();
}

void CMultipleCaptureParamLink::SetResponseCurve(ResponseCurve curve)
{
    responseFunction.Reset(GetResponseCurveFunctions(curve).forward, false);
    ResynchronizeUnlessTriggerOnModifyOnly();
}

void CMultipleCaptureParamLink::SetResponseFunction(Math::IFunction* function, bool takeOwnership)
{
    // For null, takeOwnership has no effect: the shared linear curve is set as not owned.
    if (function == nullptr)
        responseFunction.Reset(GetResponseCurveFunctions(kResponseCurveLinear).forward, false);
    else
        responseFunction.Reset(function, takeOwnership);
    if (!IsTriggerOnModifyOnly())
        GuardedUpdate(nullptr);
}

// Settings apply to a running link at once; unlike adding ends, a change of setting also
// reaches a paused link.
void CMultipleCaptureParamLink::ResynchronizeUnlessTriggerOnModifyOnly()
{
    if (!IsEnabled() || IsTriggerOnModifyOnly())
        return;
    GuardedUpdate(nullptr);
}

// With isApplyingCurve false the result skips the curve and the reversal but is still limited to
// [0, 1] when normalized. Example with the merge "max", normalized and reversed, and the linear
// curve: positions 0.2 and 0.7 merge to 0.7, the curve and the limits keep it, and the reversal
// gives 0.3; with false the result is 0.7.
double CMultipleCaptureParamLink::ComputeMergedValue(bool isApplyingCurve) const
{
    std::vector<const Core::TIConstValue<double>*> values;
    // Owns the temporary positions that values points to, so it must live until the merge is done.
    // Each one is allocated separately, which keeps its address when this vector grows.
    std::vector<std::unique_ptr<PositionValue>> positions;
    const std::size_t count = GetSourceCount();
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const MultipleParamLinkSource* const source = GetSourceAt(i);
        if (!normalized)
        {
            // Raw values need no temporary: the source itself is walked, and the merge reads its
            // current value.
            values.push_back(source);
            continue;
        }
        positions.push_back(
            std::make_unique<PositionValue>(ToPosition(source->GetInfo(), source->GetValue())));
        values.push_back(positions.back().get());
    }
    CValuesIterator iterator(values);
    // Calls through the pointer unchecked; Update rules out a null merge before it gets here.
    double merged = mergeFunction(iterator);
    if (isApplyingCurve)
        merged = responseFunction->Evaluate(merged);
    // A curve can leave the range: 1.2 becomes 1.0 here, so the position handed to ToValue stays
    // within [0, 1], reversed or not.
    if (normalized)
        merged = std::clamp(merged, kMinLinkPosition, kMaxLinkPosition);
    // Raw values are mirrored around the same 1: a merged 3 becomes -2.
    if (isApplyingCurve && reverse)
        merged = kMaxLinkPosition - merged;
    return merged;
}

bool CMultipleCaptureParamLink::IsWithinThresholds(double value) const
{
    // Written so that a NaN fails the low threshold.
    if (lowThresholdEnabled && !(value >= lowThreshold))
        return false;
    // Both bounds are inclusive: with 0.2 and 0.8 enabled, 0.2 and 0.8 themselves pass. A NaN is
    // not above the high threshold, so it passes when only that one is enabled.
    return !(highThresholdEnabled && value > highThreshold);
}

// Serves two callers' needs: a given object is judged by its own value, be it the changed source
// or a target that Update asks about, and null stands for the merged value.
bool CMultipleCaptureParamLink::PassesCondition(const MultipleParamLinkSource* object) const
{
    if (object != nullptr)
    {
        const double value = object->GetValue();
        return IsWithinThresholds(normalized ? ToPosition(object->GetInfo(), value) : value);
    }
    // Keeps the merge function from being run over an empty list.
    if (GetSourceCount() == 0)
        return false;
    return IsWithinThresholds(ComputeMergedValue(false));
}

void CMultipleCaptureParamLink::Update(MultipleParamLinkSource* changedSource)
{
    // The order matters: for a re-synchronisation PassesCondition itself calls the merge function,
    // so a null merge has to be ruled out first.
    if (GetSourceCount() == 0 || mergeFunction == nullptr || !PassesCondition(changedSource))
        return;
    // Computed once before any write, so a target that is also a source cannot alter what the
    // targets after it receive.
    const double merged = ComputeMergedValue(true);
    for (MultipleParamLinkTarget* target : GetTargets())
    {
        // The changed source already holds its new value.
        if (changedSource != nullptr && IsSameValue(target, changedSource))
            continue;
        // A re-synchronisation leaves alone a target that also feeds the link while its own
        // value is within the thresholds.
        if (changedSource == nullptr && IsAnyThresholdEnabled() && IsSource(target) &&
            PassesCondition(target))
            continue;
        // A position is converted with each target's own info, so one merged 0.5 can become a
        // different value in each target.
        target->SetValue(normalized ? ToValue(target->GetInfo(), merged) : merged);
    }
}

} // namespace Mirren::DataModel::Objects
