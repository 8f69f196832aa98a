// The text of a bound parameter kept up to date through a parameter-to-text converter: the value,
// its description and the converter's settings all re-compute it.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Update.h"
#include "Mirren/DataModel/Controls/ParamTextInterfaces.h"
#include "Mirren/DataModel/ParamDataToText.h"

namespace Mirren::DataModel::Controls
{

// The parameter is not owned: it must outlive the binding or be unbound first. The converter
// starts with the template "{as_string}" and the number format "%.1f", which becomes "%.0f" for a
// boolean, integer or trigger parameter given at construction. GUI thread only.
class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual Core::IUpdate
{
public:
    // param may be null: the text stays empty and silent until a parameter is connected.
    explicit CBaseParamTextViewer(ConstParam* param = nullptr);
    CBaseParamTextViewer(const CBaseParamTextViewer&) = delete;
    CBaseParamTextViewer& operator=(const CBaseParamTextViewer&) = delete;
    ~CBaseParamTextViewer() override;

    // Unhooks the previous parameter and its description, then follows param (null: none; the
    // text stays as it was) and re-computes the text.
    virtual void Connect(ConstParam* param);
    // Connect with null.
    void Disconnect() override;
    // Re-computes the text; nothing without a parameter. An equal text notifies nobody.
    void Update() override;
    // Never null; empty before the first update.
    [[nodiscard]] const char* GetValue() const override { return text.c_str(); }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return textChanged; }
    [[nodiscard]] ConstParam* GetParam() const override { return param; }
    // Its settings decide the text; their changes re-compute it.
    [[nodiscard]] Objects::CParamDataToText& GetConverter() { return converter; }

protected:
    // For a writable text: the text as written, announced by the caller.
    void StoreText(const char* newText) { text.Assign(newText); }
    void NotifyTextChanged() { textChanged.Notify(); }
    [[nodiscard]] Core::IEventProvider& GetOwnBeginCaptureEvent() { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetOwnEndCaptureEvent() { return endCapture; }
    void NotifyOwnBeginCapture() { beginCapture.Notify(); }
    void NotifyOwnEndCapture() { endCapture.Notify(); }

private:
    void OnDescriptionChanged() { Update(); }

    Objects::CParamDataToText converter;
    Core::CCharString text;
    ConstParam* param = nullptr;
    Core::CEventProvider textChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    Core::TCommand<Core::IUpdate> updateListener;
    Core::TCommand<CBaseParamTextViewer> descriptionListener;
};

} // namespace Mirren::DataModel::Controls
