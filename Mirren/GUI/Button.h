// A push button as the window's default-button machinery sees it: a marked default state that
// Return presses, and a click.
#pragma once

#include "Mirren/GUI/Object.h"

namespace Mirren::GUI
{

// Implemented by the native push button. Its focus events (IObject) tell the window's default
// button manager that the user moved to it. GUI thread only.
class IButton : public virtual IObject
{
public:
    // Sets or clears the default-button look (the native button's default style) and redraws.
    virtual void SetDefault(bool isDefault) = 0;
    // Presses the button as a click would.
    virtual void Click() = 0;
    ~IButton() override {}
};

} // namespace Mirren::GUI
