// The drop-down list used by code: one event per selection change made by the user.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/Widgets/DropDownListWidgetBase.h"

namespace Mirren::GUI::Widgets
{

// GUI thread only.
class CDropDownList final : public CDropDownListWidgetBase
{
public:
    CDropDownList() = default;

    // Fired when the user changes the selection (not by SetSelectedIndex); listeners read
    // GetSelectedIndex.
    [[nodiscard]] Core::IEventProvider& GetSelectionChangedEvent() { return eventsHandler; }

private:
    class CDropDownListEventsHandler final : public IDropDownListEventsHandler,
                                             public Core::CEventProvider
    {
    public:
        void OnSelectionAccepted() override {}
        void OnSelectionChanged(int) override { Notify(); }
        void OnSelectionCancelled() override {}
    };

    IDropDownListEventsHandler& GetEventsHandler() override { return eventsHandler; }

    CDropDownListEventsHandler eventsHandler;
};

} // namespace Mirren::GUI::Widgets
