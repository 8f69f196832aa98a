// The GUI object interfaces combine as the widget classes combine them: every interface reached
// through several paths is one virtual base, and objects are deleted through any of them.
#include "Mirren/GUI/CreatableWidget.h"
#include "Mirren/GUI/WidgetEventsTarget.h"
#include "Mirren/GUI/Win32WindowThreadInvoker.h"
#include "Mirren/GUI/WindowProc.h"

#include <type_traits>

namespace Mirren::GUI::Testing
{
namespace GuiObjectInterfacesChecks
{

// What a windowed widget class derives from: IObject is reached through IWidgetBase and through
// IWidget, ISystemObjectDestroy through ISystemObject.
class CEveryWidgetFace : public virtual IWidgetBase,
                         public virtual ICreatableWidget,
                         public virtual IWindowProc,
                         public virtual IWidgetEventsTarget
{
};

static_assert(std::is_convertible_v<CEveryWidgetFace*, IObject*>);
static_assert(std::is_convertible_v<CEveryWidgetFace*, Core::IEnable*>);
static_assert(std::is_convertible_v<CEveryWidgetFace*, Graphics::IConst2DSize*>);
static_assert(std::is_convertible_v<CEveryWidgetFace*, ISystemObjectDestroy*>);
static_assert(std::is_convertible_v<CEveryWidgetFace*, IWidgetBaseEventsTarget*>);
static_assert(std::has_virtual_destructor_v<IObject>);
static_assert(std::has_virtual_destructor_v<ICreatableWidget>);
static_assert(std::has_virtual_destructor_v<IWindowProc>);
static_assert(std::has_virtual_destructor_v<IWidgetEventsTarget>);
static_assert(std::is_convertible_v<CWin32WindowThreadInvoker*, System::IThreadInvoker*>);

} // namespace GuiObjectInterfacesChecks
} // namespace Mirren::GUI::Testing
