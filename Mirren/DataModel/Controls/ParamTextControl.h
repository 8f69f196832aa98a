// The writable parameter text of text edits bound to a parameter: a written text is parsed into
// the parameter and replaced by the parameter's own text of the value it then holds.
#pragma once

#include "Mirren/Core/Connect.h"
#include "Mirren/DataModel/Controls/BaseParamTextViewer.h"

namespace Mirren::DataModel::Controls
{

// The parameter is not owned. A control destroyed, or connected elsewhere, in the middle of an
// edit gesture ends the parameter's gesture first. GUI thread only.
class CParamTextControl final : public CBaseParamTextViewer,
                                public virtual IParamTextControl,
                                public virtual Core::TIConnect<Param>
{
public:
    // param may be null.
    explicit CParamTextControl(Param* param = nullptr);
    CParamTextControl(const CParamTextControl&) = delete;
    CParamTextControl& operator=(const CParamTextControl&) = delete;
    ~CParamTextControl() override;

    // Follows param for writing and, through its read-only view, for the text (null: none). In
    // the middle of a gesture the parameter left hears its end and the new one its begin; the
    // control's own events do not fire.
    void Connect(Param* param) override;
    // Connect with null.
    void Disconnect() override;
    // The text is announced as written, then, when bound, the parameter reads its value from it
    // (limited to its range; a text it cannot read changes nothing) and the text becomes the
    // parameter's own text again. Unbound, the text is only stored and announced.
    void SetValue(const char* newText) override;
    [[nodiscard]] const char* GetValue() const override { return CBaseParamTextViewer::GetValue(); }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override
    {
        return CBaseParamTextViewer::GetValueChangedEvent();
    }
    // The own begin event fires before the parameter's BeginCapture, the own end event after the
    // parameter's EndCapture. A second begin or an unmatched end does nothing.
    void BeginCapture() override;
    void EndCapture() override;
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override
    {
        return GetOwnBeginCaptureEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override
    {
        return GetOwnEndCaptureEvent();
    }
    [[nodiscard]] bool IsCaptured() const override { return isCapturing; }
    [[nodiscard]] Param* GetParam() const override { return writableParam; }

private:
    Param* writableParam = nullptr;
    bool isCapturing = false;
};

} // namespace Mirren::DataModel::Controls
