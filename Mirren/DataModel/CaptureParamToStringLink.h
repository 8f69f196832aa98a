// The parameter text link: a string value that always shows a parameter's text, built from a
// template such as "{as_string}" or "{name}: {value} {unit}".
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/BaseCaptureObjectLink.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamDataToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"

namespace Mirren::DataModel::Objects
{

using ParamToStringLinkSource = TIConstCaptureObject<double, IConstParamInfo>;
using ParamToStringLinkTarget = TICaptureObject<const char*, IConstStringInfo>;

// The target string receives the source parameter formatted through GetText (by default
// "{as_string}", numbers as "%.1f"). Besides the changes of the source value, which reach the
// target while the link is enabled and not paused as for every link, three changes re-write the
// target at once, even while the link is disabled or paused, unless the link triggers on
// modification only: a change of the template or of the number format, a change of the source's
// description (unit, name, converter...), and connecting another source. Gestures on the
// parameter are passed to the string as on any link.
//
// Owned by whoever created it; it never owns its ends. Single thread, like every link.
class CCaptureParamToStringLink
    : public TBaseCaptureObjectLink<ParamToStringLinkSource, ParamToStringLinkTarget>
{
public:
    // Either end may be null. With both ends the target is written at once (unless the link
    // triggers on modification only, which a new link does not), although the link starts
    // disabled.
    explicit CCaptureParamToStringLink(ParamToStringLinkSource* source = nullptr,
                                       ParamToStringLinkTarget* target = nullptr);
    CCaptureParamToStringLink(const CCaptureParamToStringLink&) = delete;
    CCaptureParamToStringLink& operator=(const CCaptureParamToStringLink&) = delete;

    // The template and number format of the text; their setters re-write the target.
    [[nodiscard]] CParamDataToText& GetText() noexcept { return text; }
    [[nodiscard]] const CParamDataToText& GetText() const noexcept { return text; }

    ~CCaptureParamToStringLink() override;

protected:
    // Nothing without both ends.
    void Update() override;
    void OnSourceChanging() override;
    void OnSourceChanged() override;

private:
    void UpdateUnlessTriggerOnModifyOnly();

    CParamDataToText text;
    Core::TCommand<CCaptureParamToStringLink> textListener;
    Core::TCommand<CCaptureParamToStringLink> sourceInfoListener;
};

} // namespace Mirren::DataModel::Objects
