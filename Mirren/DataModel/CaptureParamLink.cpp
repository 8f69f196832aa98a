// The parameter link: mapping, diff mode and following the target's description.
#include "Mirren/DataModel/CaptureParamLink.h"

#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/ParamPosition.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

namespace Mirren::DataModel::Objects
{

namespace
{

// Drives a target parameter from a source parameter: Update reads the source, sends its value
// through Map and writes the target, either absolutely or as a difference against lastSourceValue.
// The mapping setters change one setting and then run Update themselves, unless the link triggers
// on modification only. A listener on the target's description re-applies the mapping when that
// description changes, and it has to move along whenever the target is replaced.
Math::IFunction* IdentityFunction()
{
    return Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance();
}

} // namespace

CCaptureParamLink::CCaptureParamLink(ParamLinkSource* source, ParamLinkTarget* target)
    : TCaptureObjectLink(source, target),
      responseFunction(IdentityFunction(), false),
      targetInfoListener(this, &CCaptureParamLink::OnTargetInfoChanged)
{
    // The base runs no hook while it is built, so a target given here is followed from here.
    AddTargetInfoListener();
}

CCaptureParamLink::~CCaptureParamLink()
{
    RemoveTargetInfoListener();
}

void CCaptureParamLink::SetDiffMode(bool isDiffMode)
{
    if (isDiffMode == diffMode)
        return;
    diffMode = isDiffMode;
    if (!diffMode)
        ReapplyUnlessTriggerOnModifyOnly();
}

void CCaptureParamLink::SetNormalized(bool isNormalized)
{
    if (isNormalized == normalized)
        return;
    normalized = isNormalized;
    ReapplyUnlessTriggerOnModifyOnly();
}

void CCaptureParamLink::SetResponseCurve(ResponseCurve curve)
{
    // The false marks the curve as shared, so the ownership holder does not delete it on the next
    // Reset.
    responseFunction.Reset(GetResponseCurveFunctions(curve).forward, false);
    ReapplyUnlessTriggerOnModifyOnly();
}

void CCaptureParamLink::SetResponseFunction(Math::IFunction* function, bool takeOwnership)
{
    if (function == nullptr)
        responseFunction.Reset(IdentityFunction(), false);
    else
        responseFunction.Reset(function, takeOwnership);
    ReapplyUnlessTriggerOnModifyOnly();
}

const Math::IFunction& CCaptureParamLink::GetResponseFunction() const
{
    return *responseFunction.GetObject();
}

void CCaptureParamLink::SetReverse(bool isReversed)
{
    if (isReversed == reverse)
        return;
    reverse = isReversed;
    ReapplyUnlessTriggerOnModifyOnly();
    reverseChanged.Notify();
}

void CCaptureParamLink::Update()
{
    const ParamLinkSource* const source = GetSource();
    if (source == nullptr)
        return;
    const double sourceValue = source->GetValue();
    const bool isUnchanged = Core::ParamFloatEquals()(lastSourceValue, sourceValue);
    ParamLinkTarget* const target = GetTarget();
    // When triggering on modification only, a source value equal to the remembered one leaves the
    // target alone, so a target edited elsewhere keeps its value.
    if (target != nullptr && !(IsTriggerOnModifyOnly() && isUnchanged))
    {
        if (!diffMode)
        {
            target->SetValue(Map(sourceValue));
        }
        else
        {
            const IConstParamInfo& targetInfo = target->GetInfo();
            // Both terms use the current curve and direction, so with an unchanged source they
            // cancel out and a new curve does not move the target. With the target at 4 and a
            // mapped change from 2 to 3, it moves to 5.
            double moved = target->GetValue() + Map(sourceValue) - Map(lastSourceValue);
            if (moved > targetInfo.GetMax())
                moved = targetInfo.GetMax();
            if (moved < targetInfo.GetMin())
                moved = targetInfo.GetMin();
            target->SetValue(moved);
        }
    }
    // Remembered even without a target, so a target set later does not receive the movement made
    // before.
    lastSourceValue = sourceValue;
}

void CCaptureParamLink::OnEnabled()
{
    // Needs a source. Movement made while the link was disabled is left out of the next
    // difference.
    lastSourceValue = GetSource()->GetValue();
}

void CCaptureParamLink::OnTargetChanging()
{
    // GetTarget must still return the old target here, so that the listener leaves the description
    // it was added to.
    RemoveTargetInfoListener();
}

void CCaptureParamLink::OnTargetChanged()
{
    AddTargetInfoListener();
}

double CCaptureParamLink::Map(double sourceValue) const
{
    const Math::IFunction& function = GetResponseFunction();
    const IConstParamInfo& targetInfo = GetTarget()->GetInfo();
    if (normalized)
    {
        const double position = ToPosition(GetSource()->GetInfo(), sourceValue);
        double shaped = function.Evaluate(position);
        if (reverse)
            shaped = 1.0 - shaped;
        return ToValue(targetInfo, shaped);
    }
    const double shaped = function.Evaluate(sourceValue);
    if (!reverse)
        return shaped;
    // With range -10 to 10, a shaped value of 4 becomes 10 - 4 - 10 = -4.
    return targetInfo.GetMax() - shaped + targetInfo.GetMin();
}

void CCaptureParamLink::ReapplyUnlessTriggerOnModifyOnly()
{
    if (!IsTriggerOnModifyOnly())
        Update();
}

void CCaptureParamLink::OnTargetInfoChanged()
{
    // Goes through the base's handler for source changes, where the setters call Update directly.
    if (!IsTriggerOnModifyOnly())
        OnSourceValueChanged();
}

void CCaptureParamLink::AddTargetInfoListener()
{
    if (GetTarget() != nullptr)
        GetTarget()->GetInfo().GetChangedEvent().AddListener(targetInfoListener);
}

void CCaptureParamLink::RemoveTargetInfoListener()
{
    if (GetTarget() != nullptr)
        GetTarget()->GetInfo().GetChangedEvent().RemoveListener(targetInfoListener);
}

} // namespace Mirren::DataModel::Objects
