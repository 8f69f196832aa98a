// The parameter of the data model: a number limited to its description's range, with its unit
// and its text conversion, used on its owner's thread.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::DataModel
{
// Compiled once, in CaptureParam.cpp.
extern template class TCaptureObject<
    Objects::IConstParamInfo, Objects::CParamInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// value limited to the description's range: raised to the minimum, then lowered to the maximum,
// so a NaN and, when the minimum exceeds the maximum, every value become the maximum.
[[nodiscard]] double LimitToRange(double value, const IConstParamInfo& info) noexcept;

// A single-thread parameter. It starts as a real parameter from 0 to 0 at 0; its creator fills
// the description (GetWritableInfo) and then sets the value.
//
// A change of the description re-applies the current value without limiting it: after the range
// is narrowed the value stays where it was until the next SetValue.
class CCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, Core::CEventProvider>
{
public:
    CCaptureParam();
    CCaptureParam(const CCaptureParam&) = delete;
    CCaptureParam& operator=(const CCaptureParam&) = delete;

    // The description's converter writes the number (the type's plain format when the converter
    // was removed); a unit that is not empty follows after a space.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Reads the number with the description's converter and sets it limited to the range,
    // whatever isClamping says. A text that cannot be read, or a description left without
    // converter, changes nothing and notifies nobody.
    void SetValueFromText(const char* text) override;

    ~CCaptureParam() override;

    // Whether SetValue limits the value to the description's range; an owner may switch it off
    // (a skin, for a parameter whose value may leave its range).
    bool isClamping = true;

protected:
    void StoreValue(double value) override;

private:
    void OnInfoChanged();

    Core::TCommand<CCaptureParam> infoListener;
};

} // namespace Mirren::DataModel::Objects
