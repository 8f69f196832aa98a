// The count-changed event of a collection relayed as a plain event.
#include "Mirren/DataModel/CountChangedRelay.h"

#include "Mirren/Core/ArgEventProvider.h"

namespace Mirren::DataModel
{

CCountChangedRelay::CCountChangedRelay(Core::TIArgEventProvider<int>& source)
    : source(source), relay(this, &CCountChangedRelay::OnCountChanged)
{
    source.AddListener(relay);
}

CCountChangedRelay::~CCountChangedRelay()
{
    source.RemoveListener(relay);
}

void CCountChangedRelay::OnCountChanged(int)
{
    Notify();
}

} // namespace Mirren::DataModel
