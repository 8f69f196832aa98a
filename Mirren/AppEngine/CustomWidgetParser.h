// Custom widgets in a skin: the element handlers that make a widget for its element in both
// passes, the GUI connectors of those passes, and the link command that binds the widget once the
// model is built.
#pragma once

#include "Mirren/AppEngine/AppModelConnectors.h"
#include "Mirren/AppEngine/CustomWidget.h"

namespace Mirren::AppEngine
{

// A model connector of one pass with the notifier of the host being bound (borrowed).
template<class TModelConnect>
class TGuiConnect final : public TModelConnect, public virtual IAppGuiConnect
{
public:
    TGuiConnect(CSkinModelFactory& factory, ICustomWidgetHost& host)
        : TModelConnect(factory), host(host)
    {
    }
    [[nodiscard]] IAppGuiNotifier* GetNotifier() override { return host.GetNotifier(); }

private:
    ICustomWidgetHost& host;
};

using CLinkGuiConnect = TGuiConnect<CLinkAppModel>;
using CPreProGuiConnect = TGuiConnect<CPreProAppModel>;

// Run once by the linking step: binds the host's widget with the factory's log, while
// "mirrenUI.current_widget" names the host widget. The result is the widget's Bind; false
// without a widget.
class CCustomWidgetConnect final : public Core::TIReturnCommand<bool>
{
public:
    // The id under which the widget being bound finds its host widget.
    static constexpr const char* kCurrentWidgetId = "mirrenUI.current_widget";

    CCustomWidgetConnect(CSkinModelFactory& factory, ICustomWidgetHost& host)
        : factory(factory), host(host)
    {
    }
    bool Execute() override;

private:
    CSkinModelFactory& factory;
    ICustomWidgetHost& host;
};

// The handlers the UI builder registers for the element name of one custom widget type. Both
// borrowed; used on the GUI thread while the skin is read.
class CCustomWidgetParser
{
public:
    CCustomWidgetParser(ICustomWidgetFactory& widgets, ICustomWidgetBuilder& builder)
        : widgets(widgets), builder(builder)
    {
    }

    // Makes a widget, binds it once, without log, to a connector that makes every id it asks for
    // required, and drops it. False when no widget is made.
    bool PreParseElement(const Containers::IConstNamedAttributes& attributes);
    // Makes the widget, queues its binding, sizes it and adds it to the window; clearing the
    // model unbinds it. False when no widget is made.
    bool ParseElement(const Containers::IConstNamedAttributes& attributes);

private:
    ICustomWidgetFactory& widgets;
    ICustomWidgetBuilder& builder;
};

} // namespace Mirren::AppEngine
