// The mapping of one widget axis between parameter values and positions: positions count,
// reverse, response curve, log scale, the parameter's own curve, zoom and positions zoom, over a
// parameter description that it follows.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ParamValue.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"

namespace Mirren::DataModel::Objects
{
class IParamPositionMapper;
}

namespace Mirren::DataModel::Controls
{

// Graphs, rulers and lists hold one alone for an axis that no parameter value drives; viewers and
// controls build on it. Nothing here is owned: the description, its mapper and the curve
// functions must outlive the configuration or be replaced first. GUI thread only, no lock.
//
// Everything ValueToPosition and PositionToValue need is derived when a setting or the
// description changes (range and its inverse, log ratio, zoom shift and inverse, effective
// count, the description's type and mapper), so that the two conversions only read it.
class CParamViewerConfig : public virtual IParamViewerConfig, public virtual Core::IDisconnect
{
public:
    // info may be null.
    explicit CParamViewerConfig(const Objects::IConstParamInfo* info = nullptr);
    CParamViewerConfig(const CParamViewerConfig&) = delete;
    CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;
    ~CParamViewerConfig() override;

    // Follows info's changes from now on (null: none, and no event). A new description re-derives
    // count and range and fires config-changed, then info-changed.
    void SetParamInfo(const Objects::IConstParamInfo* info);
    // -1 continuous (real, any unknown type, or no description); integer the number of whole
    // values in the range; boolean and trigger 2.
    [[nodiscard]] int GetNaturalPositionsCount() const;
    // How many times the positions count is multiplied at the current zoom; at least 1.
    [[nodiscard]] double GetPositionsZoomMultiplier() const;
    // A value to 0..1 over the range, before the response curve.
    [[nodiscard]] double Normalize(double value) const;
    // The way back.
    [[nodiscard]] double Denormalize(double normalised) const;

    // Forgets the description without any event.
    void Disconnect() override;

    void SetReverse(bool isReversed) override;
    [[nodiscard]] bool IsReversed() const override { return isReversed; }
    [[nodiscard]] Core::IEventProvider& GetReverseChangedEvent() override
    {
        return reverseChanged;
    }

    [[nodiscard]] const Objects::IConstParamInfo* GetParamInfo() const override { return info; }
    void SetResponseCurveFunctions(const Math::IFunction* curve,
                                   const Math::IFunction* inverse) override;
    void SetResponseCurve(int responseCurve) override;
    void SetLogScale(bool isOn) override;
    void SetUseParameterCurve(bool isOn) override;
    void SetZoom(double newZoom) override;
    [[nodiscard]] double GetZoom() const override { return zoom; }
    void SetOffset(double newOffset) override;
    [[nodiscard]] double GetOffset() const override { return offset; }
    void EnablePositionsZoom(bool isEnabled) override;
    [[nodiscard]] bool IsPositionsZoomEnabled() const override { return isPositionsZoomEnabled; }
    void SetPositionsZoomBaseFactor(int baseFactor) override;
    void SetMaxPositionsZoom(int maxZoom) override;
    void SetPositionsCount(int count) override;
    [[nodiscard]] int GetPositionsCount() const override { return positionsCount; }
    [[nodiscard]] int GetEffectivePositionsCount() const override
    {
        return effectivePositionsCount;
    }
    [[nodiscard]] double GetVisiblePositionsCount() const override;
    void ResetPositionsCount() override;
    [[nodiscard]] double GetDefaultPosition(bool isClamped) const override;
    [[nodiscard]] double GetStartPosition(bool isClamped) const override;
    [[nodiscard]] double GetEndPosition(bool isClamped) const override;
    [[nodiscard]] double ValueToPosition(double value, bool isClamped) const override;
    [[nodiscard]] double PositionToValue(double position) const override;
    [[nodiscard]] Core::IEventProvider& GetConfigChangedEvent() override { return configChanged; }
    [[nodiscard]] Core::IEventProvider& GetZoomChangedEvent() override { return zoomChanged; }
    [[nodiscard]] Core::IEventProvider& GetOffsetChangedEvent() override { return offsetChanged; }
    [[nodiscard]] Core::IEventProvider& GetParamInfoChangedEvent() override { return infoChanged; }

protected:
    // Stores a count without any event: a boolean, integer or trigger parameter's count above its
    // natural count, or negative, becomes the natural count; then 0 becomes 1 and any other
    // negative -1.
    virtual void ApplyPositionsCount(int count);
    // The description's changed event: re-derives count, range and log ratio, then fires
    // config-changed.
    void OnParamInfoChanged();
    void NotifyParamInfoChanged() { infoChanged.Notify(); }

private:
    // The effective count after any change of count, zoom or positions zoom.
    void UpdateEffectivePositionsCount();
    void NotifyConfigChanged() { configChanged.Notify(); }

    int positionsCount = -1;
    bool isReversed = false;
    bool isLogScale = false;
    const Objects::IConstParamInfo* info = nullptr;
    Core::CEventProvider reverseChanged;
    Core::CEventProvider zoomChanged;
    Core::CEventProvider offsetChanged;
    Core::CEventProvider configChanged;
    Core::CEventProvider infoChanged;
    const Math::IFunction* curve;
    const Math::IFunction* inverseCurve;
    // Both curves are the shared identity: the conversions skip evaluating them.
    bool isIdentityCurve = true;
    double zoom = 1.0;
    double offset = 0.0;
    double positionsZoomBaseFactor = 1.0;
    double maxPositionsZoom = -1.0;
    double cachedMin = 0.0;
    double cachedMax = 0.0;
    // 1 / (max - min); 0 when the range is empty.
    double inverseRange = 0.0;
    // 1 / ln(max / min); 0 when the minimum is 0 or the ratio is 1.
    double inverseLogRatio = 0.0;
    // ln(max / min), kept from the last description whose minimum was not 0: a value is
    // min * (max / min)^x, computed as min * exp(x * logRatio).
    double logRatio = 0.0;
    // (zoom - 1) * offset.
    double zoomShift = 0.0;
    double inverseZoom = 1.0;
    // The description's type and mapper as of its last change.
    int cachedType = Core::kParamTypeReal;
    const Objects::IParamPositionMapper* cachedMapper = nullptr;
    int effectivePositionsCount = -1;
    Core::TCommand<CParamViewerConfig> infoListener;
    bool isPositionsZoomEnabled = false;
    bool isUsingParameterCurve = true;
};

} // namespace Mirren::DataModel::Controls
