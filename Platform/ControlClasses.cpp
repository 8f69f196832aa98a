// The built-in control classes in the desktop's class table, and the common-controls
// initialisation that has nothing left to do.
#include "Platform/ControlClasses.h"

#include "Platform/ControlSupport.h"
#include "Platform/Controls.h"
#include "Platform/Desktop.h"
#include "Platform/Dialog.h"
#include "Platform/GdiFlags.h"
#include "Platform/Styles.h"

namespace Platform
{

namespace
{

struct CBuiltInClass
{
    const char* name;
    WindowProcedure procedure;
    std::uint32_t style;
    // A system colour index + 1, or 0 for none.
    std::uintptr_t background = 0;
};

constexpr CBuiltInClass kBuiltInClasses[] = {
    {kButtonClass, &ButtonProcedure, ClassStyle::DoubleClicks},
    {kEditClass, &EditProcedure, ClassStyle::DoubleClicks},
    {kStaticClass, &StaticProcedure, 0},
    {kComboBoxClass, &ComboBoxProcedure, 0},
    {kDropListClass, &DropListProcedure, 0},
    {kTabControlClass, &TabControlProcedure, 0},
    {kTooltipClass, &TooltipProcedure, 0},
    {kDialogClass, &DialogWindowProcedure, 0, SysColor::ButtonFace + 1},
};

} // namespace

void AddControlClasses(std::vector<std::shared_ptr<CWindowClassRecord>>& classes)
{
    for (const CBuiltInClass& builtIn : kBuiltInClasses)
    {
        auto record = std::make_shared<CWindowClassRecord>();
        record->name = builtIn.name;
        record->procedure = builtIn.procedure;
        record->style = builtIn.style;
        record->background = builtIn.background;
        record->isSystem = true;
        classes.push_back(std::move(record));
    }
}

void InitCommonControls()
{
}

bool InitCommonControlsEx(const CInitCommonControls* /*init*/)
{
    return true;
}

} // namespace Platform
