// The text value of the data model, with its description, used on its owner's thread.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/DataModel/StringInfo.h"

namespace Mirren::DataModel
{
// Compiled once, in CaptureString.cpp.
extern template class TCaptureObject<
    Objects::IConstStringInfo, Objects::CStringInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// A single-thread string. The value is an owned copy of the last text set; a null text is a value
// of its own, different from every text, "" included.
class CCaptureString : public TCaptureObject<IConstStringInfo, CStringInfo, Core::CEventProvider>
{
public:
    // The value is a copy of initialText, or "" when it is null.
    explicit CCaptureString(const char* initialText = nullptr);
    CCaptureString(const CCaptureString&) = delete;
    CCaptureString& operator=(const CCaptureString&) = delete;

    // A copy of the text; "" while the value is null.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Sets the text as it is.
    void SetValueFromText(const char* text) override;

    // Stores a copy of text without notifying anybody.
    virtual void StoreText(const char* text);

    ~CCaptureString() override;

protected:
    void StoreValue(const char* text) override;
};

} // namespace Mirren::DataModel::Objects
