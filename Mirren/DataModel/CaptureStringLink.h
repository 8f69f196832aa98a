// The string link: one text value follows another.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureObjectLink.h"
#include "Mirren/DataModel/StringInfo.h"

namespace Mirren::DataModel::Objects
{

using StringLinkSource = TIConstCaptureObject<const char*, IConstStringInfo>;
using StringLinkTarget = TICaptureObject<const char*, IConstStringInfo>;

// The target receives a copy of the source's text.
// Owned by whoever created it; it never owns its ends. Single thread, like every link.
class CCaptureStringLink : public TCaptureObjectLink<StringLinkSource, StringLinkTarget>
{
public:
    // Either end may be null; the link starts disabled.
    using TCaptureObjectLink::TCaptureObjectLink;
};

} // namespace Mirren::DataModel::Objects
