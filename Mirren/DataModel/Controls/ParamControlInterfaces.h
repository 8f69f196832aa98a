// The faces through which widgets, drawers and input controls reach a parameter binding: the
// mapping of one axis between parameter values and widget positions, the read-only view of a
// bound parameter, and the writable control that turns gestures into parameter changes.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Reverse.h"

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
}

namespace Mirren::DataModel::Controls
{

// The parameter as a viewer follows it and as a control writes it.
using ConstParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using Param = TICaptureObject<double, Objects::IConstParamInfo>;

// A position is a double: 0 is the start of the widget's travel, 1 its end. The value side is the
// parameter's own unit between its description's minimum and maximum. Setters notify only on a
// change; every change of a setting or of the description ends with the config-changed event.
class IParamViewerConfig : public virtual IReverse
{
public:
    // May be null.
    [[nodiscard]] virtual const Objects::IConstParamInfo* GetParamInfo() const = 0;
    // curve maps a normalised position to a normalised value, inverse the way back. Neither is
    // owned; both must outlive the configuration. Fires config-changed whatever they are.
    virtual void SetResponseCurveFunctions(const Math::IFunction* curve,
                                           const Math::IFunction* inverse) = 0;
    // The shared pair of the response-curve number (ResponseCurve.h); fires config-changed.
    virtual void SetResponseCurve(int responseCurve) = 0;
    virtual void SetLogScale(bool isLogScale) = 0;
    // Normalise through the description's own position mapper (on at construction).
    virtual void SetUseParameterCurve(bool isUsingParameterCurve) = 0;
    // Magnification of the travel; anything below 1 (NaN included) is stored as 1. Fires
    // zoom-changed, then config-changed.
    virtual void SetZoom(double zoom) = 0;
    [[nodiscard]] virtual double GetZoom() const = 0;
    // Where the zoom window sits: 0 at the start, 1 at the end; not limited. Fires
    // offset-changed, then config-changed.
    virtual void SetOffset(double offset) = 0;
    [[nodiscard]] virtual double GetOffset() const = 0;
    // When on, a zoomed axis multiplies its positions count by the positions zoom multiplier.
    virtual void EnablePositionsZoom(bool isEnabled) = 0;
    [[nodiscard]] virtual bool IsPositionsZoomEnabled() const = 0;
    virtual void SetPositionsZoomBaseFactor(int baseFactor) = 0;
    // -1: no limit.
    virtual void SetMaxPositionsZoom(int maxZoom) = 0;
    // -1 continuous; 0 is stored as 1. A boolean, integer or trigger parameter keeps at most its
    // natural count.
    virtual void SetPositionsCount(int count) = 0;
    [[nodiscard]] virtual int GetPositionsCount() const = 0;
    // The count with the positions zoom applied; -1 when continuous.
    [[nodiscard]] virtual int GetEffectivePositionsCount() const = 0;
    // How many positions the zoom window shows; -1 when continuous.
    [[nodiscard]] virtual double GetVisiblePositionsCount() const = 0;
    // Back to the natural count of the description's type.
    virtual void ResetPositionsCount() = 0;
    // Positions of the default, the start and the end of the range; 0 without a description.
    [[nodiscard]] virtual double GetDefaultPosition(bool isClamped) const = 0;
    [[nodiscard]] virtual double GetStartPosition(bool isClamped) const = 0;
    [[nodiscard]] virtual double GetEndPosition(bool isClamped) const = 0;
    // With isClamped the position is limited to 0..1, the zoom window.
    [[nodiscard]] virtual double ValueToPosition(double value, bool isClamped) const = 0;
    // Rounded as the parameter type requires; 0 without a description.
    [[nodiscard]] virtual double PositionToValue(double position) const = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetConfigChangedEvent() = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetOffsetChangedEvent() = 0;
    // Fires after a new description (not null) has been taken.
    [[nodiscard]] virtual Core::IEventProvider& GetParamInfoChangedEvent() = 0;
    virtual ~IParamViewerConfig() {}
};

// A configuration bound to a parameter value, following its position. Its own IConstCapture
// answers the gesture of the widget that holds it, which only a control drives.
class IParamViewer : public virtual Core::IConstCapture, public virtual IParamViewerConfig
{
public:
    // May be null.
    [[nodiscard]] virtual ConstParam* GetParam() const = 0;
    // The clamped position of the current value, as last computed.
    [[nodiscard]] virtual double GetPosition() const = 0;
    // Follows the parameter's own gesture, whoever brackets it.
    [[nodiscard]] virtual Core::IConstCapture& GetParamCapture() = 0;
    // The value lies outside its description's range; false without a parameter.
    [[nodiscard]] virtual bool IsOutOfRange() const = 0;
    // The value's unclamped position lies in 0..1, inside the zoom window; false without a
    // parameter.
    [[nodiscard]] virtual bool IsInView() const = 0;
    // Fires when the clamped position of the value changes, and only then.
    [[nodiscard]] virtual Core::IEventProvider& GetPositionChangedEvent() = 0;
    virtual ~IParamViewer() {}
};

// A viewer that writes. SetPosition and ResetToDefault never begin or end a gesture: the caller
// brackets them with BeginCapture and EndCapture, which reach the parameter once per bracket.
class IParamControl : public virtual IParamViewer,
                      public virtual Core::ICapture,
                      public virtual Core::IEnable
{
public:
    // Limited to 0..1, mapped to a value and set on the parameter; nothing while disabled or
    // unbound. The new position comes back through the position-changed event.
    virtual void SetPosition(double position) = 0;
    // Sets the description's default; nothing while disabled or unbound.
    virtual void ResetToDefault() = 0;
    [[nodiscard]] Core::ICapture& GetParamCapture() override = 0;
    // Multiplies the positions count by the fine ratio while on; a count that cannot grow (an
    // integer parameter at its natural count) turns fine mode off again.
    virtual void SetFineMode(bool isFine) = 0;
    [[nodiscard]] virtual bool IsFineMode() const = 0;
    // Below 1 is stored as 1; while fine, the new ratio is applied at once.
    virtual void SetFineRatio(int ratio) = 0;
    [[nodiscard]] virtual int GetFineRatio() const = 0;
    [[nodiscard]] Param* GetParam() const override = 0;
    // The number of steps a page key moves.
    [[nodiscard]] virtual double GetPageStepRatio() const = 0;
    virtual ~IParamControl() {}
};

} // namespace Mirren::DataModel::Controls
