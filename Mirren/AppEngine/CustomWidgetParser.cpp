// The custom widget handlers, GUI connectors and link command.
#include "Mirren/AppEngine/CustomWidgetParser.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/2DSize.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/TypedObjectLookup.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace CustomWidgetParserParts
{

// A borrowed GUI widget as a dynamic object.
class CHostWidgetObject final : public Runtime::IDynamicObject
{
public:
    explicit CHostWidgetObject(GUI::IWidget* widget) : widget(widget) {}
    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        // The pointer leaves as void made from GUI::IWidget, so the receiver must cast it back to
        // exactly that type. Other ids get null.
        return Core::StringEquals(id, Runtime::kWidgetInterfaceId) ? static_cast<const void*>(widget)
                                                                     : nullptr;
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        return Core::StringEquals(id, Runtime::kWidgetInterfaceId) ? static_cast<void*>(widget)
                                                                     : nullptr;
    }

private:
    GUI::IWidget* widget;
};

// A size attribute truncated to int; -1 when absent or not a number.
int ReadSize(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const double value = attributes.GetDoubleValue(name, -1.0);
    // NaN fails both range comparisons below, and converting it to int is undefined.
    if (std::isnan(value))
        return -1;
    // Converting a double outside the int range is undefined too, so both ends are clamped first.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Truncates toward zero: 120.9 gives 120, and -1.5 gives -1, which ParseElement then treats as
    // unset.
    return static_cast<int>(value);
}

// Writes the preferred size into the copy when the element gives none.
void SetMissingSize(Containers::CNamedAttributes& copy,
                    const Containers::IConstNamedAttributes& attributes, const char* name,
                    int preferred)
{
    // Tests for the attribute's presence, not its value: a width written as -1 stays so in the
    // copy, although ParseElement passes the preferred width to SetSize.
    if (attributes.GetValue(name) == nullptr && preferred != -1)
        copy.SetValue(name, std::to_string(preferred).c_str());
}

} // namespace CustomWidgetParserParts

bool CCustomWidgetConnect::Execute()
{
    // Lives on the stack for this call only, so the widget must not keep the connector after Bind.
    CLinkGuiConnect connector(factory, host);
    ICustomWidget* const widget = host.GetCustomWidget();
    if (widget == nullptr)
        return false;
    IAppObjectsDictionary* const objects = factory.GetObjects();
    GUI::IWidget* const hostWidget = host.GetHostWidget();
    // While Bind runs, the widget can find its own host widget under kCurrentWidgetId. The id is
    // shared by all custom widgets, so it must be free again before the next command runs.
    const bool isRegistered =
        objects != nullptr && hostWidget != nullptr &&
        objects->AddObject(kCurrentWidgetId,
                           new CustomWidgetParserParts::CHostWidgetObject(hostWidget), true);
    Core::IMessageLog* const previous = widget->SwapStoredPointer(factory.GetMessageLog());
    const bool result = widget->Bind(&connector);
    (void)widget->SwapStoredPointer(previous);
    // Only an object added by this call is removed; an entry that was there before is left alone.
    if (isRegistered)
        objects->RemoveObject(kCurrentWidgetId);
    return result;
}

bool CCustomWidgetParser::PreParseElement(const Containers::IConstNamedAttributes& attributes)
{
    (void)builder.PreParseWidgetAttributes(attributes);
    CSkinModelFactory* const factory = builder.GetModelFactory();
    ICustomWidget* const widget = widgets.CreateWidget(attributes);
    if (widget == nullptr)
        return false;
    // The host takes the widget even when none can be made, so the widget must not be deleted here
    // on failure. The factory is checked only afterwards, so that the widget already has an owner
    // on that return.
    const std::unique_ptr<ICustomWidgetHost> host(builder.CreateWidgetHost(widget, true));
    if (host == nullptr || factory == nullptr)
        return false;
    CPreProGuiConnect connector(*factory, *host);
    // This trial binding runs with no log and its result is dropped, because the real one comes
    // later in CCustomWidgetConnect::Execute.
    Core::IMessageLog* const previous = widget->SwapStoredPointer(nullptr);
    (void)widget->Bind(&connector);
    // Must come before the end of the scope, where the connector and then the host, with the
    // widget, are destroyed.
    widget->Unbind();
    (void)widget->SwapStoredPointer(previous);
    return true;
}

bool CCustomWidgetParser::ParseElement(const Containers::IConstNamedAttributes& attributes)
{
    using namespace CustomWidgetParserParts;
    (void)builder.StartWidgetElement(attributes);
    CSkinModelFactory* const factory = builder.GetModelFactory();
    ICustomWidget* const widget = widgets.CreateWidget(attributes);
    if (widget == nullptr)
        return false;
    ICustomWidgetHost* const host = builder.CreateWidgetHost(widget, true);
    if (host == nullptr)
        return false;
    // Only queues the binding. The command keeps references to factory and host, so both must live
    // until the linking step has run.
    if (factory != nullptr)
        factory->AddLinkCommand(new CCustomWidgetConnect(*factory, *host));

    const int width = ReadSize(attributes, "width");
    const int height = ReadSize(attributes, "height");
    Core::C2DSize preferred;
    // Asked before the widget is bound, since Bind waits for the linking step, so the widget must
    // know its preferred size from its attributes alone.
    if (const Graphics::IConst2DSize* const size = widget->GetPreferredSize(); size != nullptr)
        preferred = size->GetSize();
    // The element's own size wins: width 200 without a height, on a widget preferring 120 by 40,
    // gives 200 by 40.
    const int effectiveWidth = width != -1 ? width : preferred.width;
    const int effectiveHeight = height != -1 ? height : preferred.height;

    Containers::CNamedAttributes copy(attributes);
    SetMissingSize(copy, attributes, "width", preferred.width);
    SetMissingSize(copy, attributes, "height", preferred.height);
    // A size that is still negative, such as -1 from both element and widget, becomes 0 here.
    host->SetSize(effectiveWidth < 0 ? 0 : effectiveWidth, effectiveHeight < 0 ? 0 : effectiveHeight);
    // The flags describe the widget's preference alone, so they can be true even when the element
    // gives a size. The window owns the host from here on.
    builder.AddWidget(host, copy, preferred.width == -1, preferred.height == -1);
    // Registered without ownership: the model disconnects the host, which unbinds the widget, but
    // the window deletes it.
    if (factory != nullptr && factory->GetModel() != nullptr)
        factory->GetModel()->AddDisconnect(host, false);
    return true;
}

} // namespace Mirren::AppEngine
