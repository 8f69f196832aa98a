// What the custom elements of an application build through in a skin: the element's prologue,
// a windowless wrapper that draws the custom widget and feeds it input, and its place in the
// skin, owned by the skin from then on. Parse thread (the GUI thread) only.
#pragma once

#include "Mirren/AppEngine/CustomWidget.h"

namespace Mirren::AppEngine
{

class CSkinUIElementsHandler;

class CSkinUICustomWidgetBuilder final : public ICustomWidgetBuilder
{
public:
    // handler (borrowed) outlives the builder.
    explicit CSkinUICustomWidgetBuilder(CSkinUIElementsHandler& handler) : handler(handler) {}

    // The drag and drop ids of the element.
    bool PreParseWidgetAttributes(const Containers::IConstNamedAttributes& attributes) override;
    // The element prologue. True.
    bool StartWidgetElement(const Containers::IConstNamedAttributes& attributes) override;
    // A host over a new wrapper of widget; without isOwned the widget stays the caller's and
    // must outlive the host and the wrapper. Null for a null widget.
    [[nodiscard]] ICustomWidgetHost* CreateWidgetHost(ICustomWidget* widget, bool isOwned) override;
    // The wrapper sized by the element (times the pixel scale) and added as a windowless widget
    // of the skin; the skin owns the host and the wrapper from now on. A host of another
    // builder is deleted.
    void AddWidget(ICustomWidgetHost* host, const Containers::CNamedAttributes& attributes,
                   bool isPreferredWidthUnset, bool isPreferredHeightUnset) override;
    [[nodiscard]] CSkinModelFactory* GetModelFactory() override;

private:
    CSkinUIElementsHandler& handler;
};

} // namespace Mirren::AppEngine
