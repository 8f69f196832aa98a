// A plain text value with a gesture bracket, for widgets that edit a text that has no description.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureValue.h"

namespace Mirren::DataModel
{

// A single-thread text. Unlike the model values it announces every SetValue, also one that
// leaves the text as it was, and it has no description, no set event and no text conversion.
class CCaptureText : public virtual TICaptureValue<const char*>
{
public:
    // The text is a copy of initialText, "" when it is null.
    explicit CCaptureText(const char* initialText = nullptr);
    CCaptureText(const CCaptureText&) = delete;
    CCaptureText& operator=(const CCaptureText&) = delete;

    // Never null; valid until the next SetValue.
    [[nodiscard]] const char* GetValue() const override;
    // Replaces the text by a copy (null gives "") and notifies the value-changed event, changed
    // or not.
    void SetValue(const char* text) override;
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override;

    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override;
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override;
    [[nodiscard]] bool IsCaptured() const override;
    // A repeated BeginCapture, or an EndCapture without a begin, does nothing; the flag changes
    // before the event fires.
    void BeginCapture() override;
    void EndCapture() override;

    ~CCaptureText() override;

private:
    Core::CCharString text;
    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    bool isCapturing = false;
};

} // namespace Mirren::DataModel
