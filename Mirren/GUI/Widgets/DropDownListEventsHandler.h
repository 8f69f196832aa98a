// What a drop-down list tells its owner of the user's picks.
#pragma once

// GUI thread only.
class IDropDownListEventsHandler
{
public:
    // The user accepted a pick in the open list.
    virtual void OnSelectionAccepted() = 0;
    // The selection changed; index is the selection then (-1 for none).
    virtual void OnSelectionChanged(int index) = 0;
    // The user closed the list without a pick.
    virtual void OnSelectionCancelled() = 0;
    virtual ~IDropDownListEventsHandler() {}
};
