// The writable string binding of string edit widgets: writes and the gesture bracket are passed
// on to the bound string, and the text shown comes back through the viewer part.
#pragma once

#include "Mirren/DataModel/Controls/StringViewer.h"

namespace Mirren::DataModel::Controls
{

using String = TICaptureObject<const char*, Objects::IConstStringInfo>;

// Reads are the viewer part's. Unbound, writes are ignored and the gesture changes only the own
// state and events. A control destroyed in the middle of a gesture ends the string's gesture
// first. The string is not owned. GUI thread only.
class CStringControl : public CBaseStringViewer,
                       public virtual String,
                       public virtual Core::TIConnect<String>,
                       public virtual Core::IDisconnect
{
public:
    // string may be null.
    explicit CStringControl(String* string = nullptr);
    CStringControl(const CStringControl&) = delete;
    CStringControl& operator=(const CStringControl&) = delete;
    ~CStringControl() override;

    void Connect(String* string) override;
    void Disconnect() override;

    // Passed on to the string; the text shown changes when the string reports its change.
    void SetValue(const char* text) override;
    void SetValueFromText(const char* text) override;

    // The own begin event fires before the string's BeginCapture, the own end event after the
    // string's EndCapture. A second begin or an unmatched end does nothing.
    void BeginCapture() override;
    void EndCapture() override;

    [[nodiscard]] String* GetWritableString() const { return writableString; }

private:
    String* writableString = nullptr;
};

} // namespace Mirren::DataModel::Controls
