// The multiple string link: joining the texts of its sources.
#include "Mirren/DataModel/MultipleCaptureStringLink.h"

namespace Mirren::DataModel::Objects
{

CMultipleCaptureStringLink::CMultipleCaptureStringLink() = default;

CMultipleCaptureStringLink::~CMultipleCaptureStringLink() = default;

void CMultipleCaptureStringLink::SetSeparator(const char* text)
{
    if (separator.Equals(text))
        return;
    separator = text;
    if (IsEnabled() && !IsTriggerOnModifyOnly())
        GuardedUpdate(nullptr);
}

void CMultipleCaptureStringLink::Update(MultipleStringLinkSource*)
{
    // The texts are copied before any target is written: writing a target that is also a
    // source releases the text it held.
    Core::CCharString joined;
    const std::size_t count = GetSourceCount();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            joined.Append(separator);
        joined.Append(GetSourceAt(i)->GetValue());
    }
    for (MultipleStringLinkTarget* target : GetTargets())
        target->SetValue(joined.c_str());
}

} // namespace Mirren::DataModel::Objects
