// The parameter link: one parameter follows another through a response curve, on raw values or
// on the parameters' normalized positions, upright or reversed, absolutely or by differences.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureObjectLink.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/DataModel/Reverse.h"

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::DataModel::Objects
{

using ParamLinkSource = TIConstCaptureObject<double, IConstParamInfo>;
using ParamLinkTarget = TICaptureObject<double, IConstParamInfo>;

// The target receives Map(source), where Map applies the response function f:
// - raw values: y = f(x), reversed y = targetMax - y + targetMin, not limited here (the target
//   limits what it receives to its own range);
// - normalized: the source's position mapper turns x into a position p, y = f(p), reversed
//   y = 1 - y, and the target's mapper turns y into a value.
// In diff mode the target moves by Map(new) - Map(previous) from wherever it is, limited to its
// range, so enabling never makes it jump.
//
// The link follows its target's description: a change of range, mapper or type re-applies the
// mapping (unless the link triggers on modification only). The setters write the target at once,
// even while the link is disabled or paused, unless it triggers on modification only.
//
// Owned by whoever created it; it never owns its ends. Single thread, like every link.
class CCaptureParamLink : public TCaptureObjectLink<ParamLinkSource, ParamLinkTarget>,
                          public virtual IReverse
{
public:
    // Either end may be null; the link starts disabled with the identity curve.
    explicit CCaptureParamLink(ParamLinkSource* source = nullptr,
                               ParamLinkTarget* target = nullptr);
    CCaptureParamLink(const CCaptureParamLink&) = delete;
    CCaptureParamLink& operator=(const CCaptureParamLink&) = delete;

    // Turning diff mode off re-synchronises the target; turning it on does not.
    void SetDiffMode(bool isDiffMode);
    [[nodiscard]] bool IsDiffMode() const noexcept { return diffMode; }

    void SetNormalized(bool isNormalized);
    [[nodiscard]] bool IsNormalized() const noexcept { return normalized; }

    // The forward curve of the response curve, shared and not owned. Always re-applies, even
    // when the curve is already in use.
    void SetResponseCurve(ResponseCurve curve);
    // With takeOwnership the link deletes the function when it is replaced or the link is
    // destroyed. Null sets the identity. Always re-applies.
    void SetResponseFunction(Math::IFunction* function, bool takeOwnership);
    // Never null.
    [[nodiscard]] const Math::IFunction& GetResponseFunction() const;

    void SetReverse(bool isReversed) override;
    [[nodiscard]] bool IsReversed() const override { return reverse; }
    [[nodiscard]] Core::IEventProvider& GetReverseChangedEvent() override
    {
        return reverseChanged;
    }

    ~CCaptureParamLink() override;

protected:
    // Writes the target from the source (nothing without a source) and remembers the source
    // value for diff mode.
    void Update() override;
    // Diff mode starts from the source value at enabling.
    void OnEnabled() override;
    void OnTargetChanging() override;
    void OnTargetChanged() override;

private:
    [[nodiscard]] double Map(double sourceValue) const;
    void ReapplyUnlessTriggerOnModifyOnly();
    void OnTargetInfoChanged();
    void AddTargetInfoListener();
    void RemoveTargetInfoListener();

    Core::TOwnership<Math::IFunction> responseFunction;
    bool reverse = false;
    Core::CEventProvider reverseChanged;
    bool normalized = false;
    bool diffMode = false;
    double lastSourceValue = 0.0;
    Core::TCommand<CCaptureParamLink> targetInfoListener;
};

} // namespace Mirren::DataModel::Objects
