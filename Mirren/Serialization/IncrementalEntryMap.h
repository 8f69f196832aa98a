// The entry map of an undo snapshot, for the two sources that walk a snapshot's entries: the
// snapshot itself and the rewrite carried into other snapshots. Include from source files only.
#pragma once

#include "Mirren/Core/StringKeyMap.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"

namespace Mirren::Serialization
{

struct CIncrementalMemDataObject::CEntryMap : public Core::TStringKeyMap<CEntry>
{
};

} // namespace Mirren::Serialization
