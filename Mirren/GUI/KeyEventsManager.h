// One key-event provider per key filter for a widget (a widget has one manager for presses and
// one for releases): listeners register on the provider of the filter they want, and the
// widget hands each key event to the manager, which notifies the providers whose filters accept
// it. Providers left without listeners are dropped at the next key event.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/GUI/Events.h"

#include <memory>
#include <unordered_map>

namespace Mirren::GUI
{

// GUI thread only.
class CKeyEventsManager : public IKeyEventFilter, public Core::TIArgNotify<const IKeyEvent&>
{
public:
    using CProvider = Core::TArgEventProvider<const IKeyEvent&>;

    CKeyEventsManager();
    CKeyEventsManager(const CKeyEventsManager&) = delete;
    CKeyEventsManager& operator=(const CKeyEventsManager&) = delete;
    ~CKeyEventsManager() override;

    // The filter's provider, made on first request; the same one while it has listeners or no
    // key event came since its last listener went. A null filter stands for every key.
    [[nodiscard]] CProvider* GetKeyEvents(IKeyEventFilter* filter);

    // Whether a provider with listeners wants the event.
    [[nodiscard]] bool Accept(const IKeyEvent& event) override;
    // Notifies every provider with listeners whose filter is null or accepts the event.
    void Notify(const IKeyEvent& event) override;

private:
    // Drops the entries without listeners and answers the first entry (in the map's order) with
    // listeners that wants the event; with notifyAll, every such entry is notified instead and
    // null answered.
    CProvider* Walk(const IKeyEvent& event, bool notifyAll);

    std::unordered_map<IKeyEventFilter*, std::unique_ptr<CProvider>> providers;
    // Walks in progress: a walk started from a listener drops no provider, since an outer walk
    // may be notifying it.
    int walkDepth = 0;
};

} // namespace Mirren::GUI
