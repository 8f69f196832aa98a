// A parameter value seen by a widget: the axis mapping bound to the value, the cached position
// of the value with the event that tells when it moves, and a mirror of the value's gesture.
#pragma once

#include "Mirren/Core/Update.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"

namespace Mirren::DataModel::Controls
{

// Meters build on it, controls add writing. The parameter is not owned: it must outlive the
// binding or be unbound first. GUI thread only.
class CBaseParamViewer : public CParamViewerConfig,
                         public virtual IParamViewer,
                         public virtual Core::IUpdate
{
public:
    // param may be null.
    explicit CBaseParamViewer(ConstParam* param = nullptr);
    CBaseParamViewer(const CBaseParamViewer&) = delete;
    CBaseParamViewer& operator=(const CBaseParamViewer&) = delete;
    ~CBaseParamViewer() override;

    // Unhooks the previous parameter, then follows param (null: none; the position stays as it
    // was) with its description, and computes the position.
    void Connect(ConstParam* param);
    // Connect with null.
    void Disconnect() override;

    // Recomputes the position (UpdatePosition).
    void Update() override;

    [[nodiscard]] ConstParam* GetParam() const override { return param; }
    [[nodiscard]] double GetPosition() const override { return position; }
    [[nodiscard]] Core::IConstCapture& GetParamCapture() override { return paramCapture; }
    [[nodiscard]] bool IsOutOfRange() const override;
    [[nodiscard]] bool IsInView() const override;
    [[nodiscard]] Core::IEventProvider& GetPositionChangedEvent() override
    {
        return positionChanged;
    }

    // The gesture of this object, which only a control drives: silent and false for a viewer.
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return isCapturing; }

protected:
    // The clamped position of the value; stored, with the position-changed event, only when it
    // differs from the cached one. Nothing without a parameter.
    virtual void UpdatePosition();

    // For a control's gestures.
    void SetCapturing(bool capturing) { isCapturing = capturing; }
    void NotifyBeginCapture() { beginCapture.Notify(); }
    void NotifyEndCapture() { endCapture.Notify(); }
    [[nodiscard]] Core::CCapture& GetParamCaptureMirror() { return paramCapture; }

private:
    double position = 0.0;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    bool isCapturing = false;
    Core::CCapture paramCapture;
    ConstParam* param = nullptr;
    Core::CEventProvider positionChanged;
    Core::TCommand<Core::IUpdate> valueListener;
    Core::TCommand<Core::CCapture> beginListener;
    Core::TCommand<Core::CCapture> endListener;
    Core::TCommand<CBaseParamViewer> configListener;
};

} // namespace Mirren::DataModel::Controls
