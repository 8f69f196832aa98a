// A model string seen by a widget: the read-only binding that text drawers and string viewers
// read as a string value of their own, and that the writable string control builds on.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Connect.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"

namespace Mirren::DataModel::Objects
{
class IConstStringInfo;
}

namespace Mirren::DataModel::Controls
{

using ConstString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;

// Answers as a read-only string: the bound string's text (null unbound), its description (an
// empty one unbound) and a value-changed event that fires when the bound string's text changes
// or a new binding shows another text. Its IConstCapture is the widget's own gesture, which only
// the string control drives. The string is not owned. GUI thread only.
class CBaseStringViewer : public virtual ConstString
{
public:
    // string may be null.
    explicit CBaseStringViewer(ConstString* string = nullptr);
    CBaseStringViewer(const CBaseStringViewer&) = delete;
    CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;
    ~CBaseStringViewer() override;

    // Unhooks the previous string and follows string (null: none). The value-changed event fires
    // only when the new string's text differs from the previous one's (no string counting as
    // ""), so rebinding to the same text and unbinding fire nothing.
    void Connect(ConstString* string);

    [[nodiscard]] const char* GetValue() const override;
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return textChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return isCapturing; }
    [[nodiscard]] const Objects::IConstStringInfo& GetInfo() const override;
    [[nodiscard]] const Objects::IConstStringInfo& GetConstInfo() const override;
    // The bound string's text in a new array; "" unbound.
    [[nodiscard]] const char* GetValueAsText() const override;

    [[nodiscard]] ConstString* GetString() const { return string; }

protected:
    void SetCapturing(bool capturing) { isCapturing = capturing; }
    void NotifyBeginCapture() { beginCapture.Notify(); }
    void NotifyEndCapture() { endCapture.Notify(); }

private:
    void OnStringChanged() { textChanged.Notify(); }

    bool isCapturing = false;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    Core::CEventProvider textChanged;
    ConstString* string = nullptr;
    Core::TCommand<CBaseStringViewer> changeListener;
};

// The viewer bound by the skin after construction.
class CStringViewer : public CBaseStringViewer,
                      public virtual Core::TIConnect<ConstString>,
                      public virtual Core::IDisconnect
{
public:
    using CBaseStringViewer::CBaseStringViewer;

    void Connect(ConstString* newString) override { CBaseStringViewer::Connect(newString); }
    void Disconnect() override { CBaseStringViewer::Connect(nullptr); }
};

} // namespace Mirren::DataModel::Controls
