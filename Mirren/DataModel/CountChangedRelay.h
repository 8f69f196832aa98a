// The count-changed event of a collection, which hands over the new count, relayed as a plain
// event, so that the parameter showing the count can announce its changes.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::Core
{
template<typename Arg>
class TIArgEventProvider;
} // namespace Mirren::Core

namespace Mirren::DataModel
{

// Notifies its listeners after each notification of source, on the source's thread. Registered
// on source for its whole life; source is not owned and must outlive it.
class CCountChangedRelay : public Core::CEventProvider
{
public:
    explicit CCountChangedRelay(Core::TIArgEventProvider<int>& source);
    CCountChangedRelay(const CCountChangedRelay&) = delete;
    CCountChangedRelay& operator=(const CCountChangedRelay&) = delete;
    ~CCountChangedRelay() override;

private:
    void OnCountChanged(int count);

    Core::TIArgEventProvider<int>& source;
    Core::TArgCommand<CCountChangedRelay, int> relay;
};

} // namespace Mirren::DataModel
