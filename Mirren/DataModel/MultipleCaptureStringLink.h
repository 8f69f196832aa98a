// The multiple string link: the texts of several strings joined with a separator and written to
// several strings.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MultipleCaptureObjectLink.h"
#include "Mirren/DataModel/StringInfo.h"

namespace Mirren::DataModel::Objects
{

using MultipleStringLinkSource = TIConstCaptureObject<const char*, IConstStringInfo>;
using MultipleStringLinkTarget = TICaptureObject<const char*, IConstStringInfo>;

// Every target, a source among them, receives the sources' texts in source order with the
// separator between two of them: "" without sources, the text itself for one. A null text joins
// as "".
//
// Owned by whoever created it; it never owns its ends. Single thread, like every link.
class CMultipleCaptureStringLink
    : public TMultipleCaptureObjectLink<MultipleStringLinkSource, MultipleStringLinkTarget>
{
public:
    // Disabled, with no ends and an empty separator.
    CMultipleCaptureStringLink();
    CMultipleCaptureStringLink(const CMultipleCaptureStringLink&) = delete;
    CMultipleCaptureStringLink& operator=(const CMultipleCaptureStringLink&) = delete;

    // Stores a copy (null reads as "") and re-synchronises a running link, only when the
    // separator changes.
    void SetSeparator(const char* text);
    // Never null.
    [[nodiscard]] const char* GetSeparator() const noexcept { return separator.c_str(); }

    ~CMultipleCaptureStringLink() override;

protected:
    void Update(MultipleStringLinkSource* changedSource) override;

private:
    Core::CCharString separator;
};

} // namespace Mirren::DataModel::Objects
