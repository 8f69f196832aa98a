// The multiple parameter link: several parameters merged into one value (the largest, the mean,
// an order test...) that is written, through a response curve, to several parameters.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MergeFunctions.h"
#include "Mirren/DataModel/MultipleCaptureObjectLink.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/DataModel/Reverse.h"

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::DataModel::Objects
{

using MultipleParamLinkSource = TIConstCaptureObject<double, IConstParamInfo>;
using MultipleParamLinkTarget = TICaptureObject<double, IConstParamInfo>;

// The merged value x is the merge of the sources' values in source order, or of their positions
// when normalized; the response function f gives y = f(x), limited to [0, 1] when normalized,
// and reversed y = 1 - y (also on raw values). Each target receives y, or the value at position
// y when normalized.
//
// Thresholds hold the link still: an update runs only when the value that caused it (the
// changed source's own value, or the merged value before the curve for a re-synchronisation) is
// not below an enabled low threshold (a NaN is) and not above an enabled high one. A
// re-synchronisation writes a target that is also a source only when its own value is outside
// the thresholds.
//
// Owned by whoever created it; it never owns its ends. Single thread, like every link.
class CMultipleCaptureParamLink
    : public TMultipleCaptureObjectLink<MultipleParamLinkSource, MultipleParamLinkTarget>,
      public virtual IReverse
{
public:
    // Disabled, with no ends, the identity curve and the merge "max".
    CMultipleCaptureParamLink();
    CMultipleCaptureParamLink(const CMultipleCaptureParamLink&) = delete;
    CMultipleCaptureParamLink& operator=(const CMultipleCaptureParamLink&) = delete;

    // Null leaves the link without merge: updates then write nothing. Re-synchronises a running
    // link, also when the merge stays the same.
    void SetMergeFunction(MergeFunction merge);
    [[nodiscard]] MergeFunction GetMergeFunction() const noexcept { return mergeFunction; }

    void SetNormalized(bool isNormalized);
    [[nodiscard]] bool IsNormalized() const noexcept { return normalized; }

    void SetReverse(bool isReversed) override;
    [[nodiscard]] bool IsReversed() const override { return reverse; }
    [[nodiscard]] Core::IEventProvider& GetReverseChangedEvent() override { return reverseChanged; }

    // The forward curve of the response curve, shared and not owned; re-synchronises a running
    // link.
    void SetResponseCurve(ResponseCurve curve);
    // With takeOwnership the link deletes the function when it is replaced or the link is
    // destroyed; null sets the identity. Writes the targets at once, also while the link is
    // disabled or paused, unless it triggers on modification only.
    void SetResponseFunction(Math::IFunction* function, bool takeOwnership);
    // Never null.
    [[nodiscard]] const Math::IFunction& GetResponseFunction() const;

    // The thresholds are compared with raw values, or with positions when normalized. Setting
    // or enabling one stores it only: it applies from the next update on.
    void SetLowThreshold(double threshold) noexcept { lowThreshold = threshold; }
    void SetHighThreshold(double threshold) noexcept { highThreshold = threshold; }
    void EnableLowThreshold(bool isEnabled) noexcept { lowThresholdEnabled = isEnabled; }
    void EnableHighThreshold(bool isEnabled) noexcept { highThresholdEnabled = isEnabled; }

    ~CMultipleCaptureParamLink() override;

protected:
    void Update(MultipleParamLinkSource* changedSource) override;

private:
    [[nodiscard]] double ComputeMergedValue(bool isApplyingCurve) const;
    [[nodiscard]] bool PassesCondition(const MultipleParamLinkSource* object) const;
    [[nodiscard]] bool IsWithinThresholds(double value) const;
    [[nodiscard]] bool IsAnyThresholdEnabled() const noexcept
    {
        return lowThresholdEnabled || highThresholdEnabled;
    }
    void ResynchronizeUnlessTriggerOnModifyOnly();

    Core::TOwnership<Math::IFunction> responseFunction;
    bool reverse = false;
    MergeFunction mergeFunction = &MergeFunctions::Max;
    Core::CEventProvider reverseChanged;
    bool normalized = false;
    double lowThreshold = 0.0;
    double highThreshold = 0.0;
    bool lowThresholdEnabled = false;
    bool highThresholdEnabled = false;
};

} // namespace Mirren::DataModel::Objects
