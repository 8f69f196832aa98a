// A windowed widget that creates its own native window.
#pragma once

#include "Mirren/GUI/ChildCreate.h"
#include "Mirren/GUI/Widget.h"

namespace Mirren::GUI
{

class ICreatableWidget : public virtual IWidget, public virtual IChildCreate
{
};

} // namespace Mirren::GUI
