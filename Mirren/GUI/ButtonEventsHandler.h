// What a check box tells the owner of its clicks.
#pragma once

namespace Mirren::GUI
{

// GUI thread only.
class IButtonEventsHandler
{
public:
    // The control was clicked; an automatic check box has already toggled its mark.
    virtual void OnClicked() = 0;
    virtual ~IButtonEventsHandler() {}
};

} // namespace Mirren::GUI
