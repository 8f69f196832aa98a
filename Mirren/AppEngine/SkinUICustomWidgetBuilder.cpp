// The custom elements' way into a skin: hosts over windowless wrappers, placed by the UI
// builder's add step.
#include "Mirren/AppEngine/SkinUICustomWidgetBuilder.h"

#include "Mirren/AppEngine/CustomWidgetWrapper.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/2DSize.h"

#include <memory>

namespace Mirren::AppEngine
{
namespace
{

// A custom widget that stays its caller's, seen by a wrapper that deletes what it holds.
class CBorrowedCustomWidget final : public ICustomWidget
{
public:
    explicit CBorrowedCustomWidget(ICustomWidget& widget) : widget(widget) {}

    Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* log) override
    {
        return widget.SwapStoredPointer(log);
    }
    bool Bind(IAppGuiConnect* connector) override { return widget.Bind(connector); }
    void Unbind() override { widget.Unbind(); }
    [[nodiscard]] Graphics::IConst2DSize* GetPreferredSize() override
    {
        return widget.GetPreferredSize();
    }
    [[nodiscard]] ICustomNative2DRenderer* GetNativeRenderer() override
    {
        return widget.GetNativeRenderer();
    }
    [[nodiscard]] ICustomKeyboardHandler* GetKeyboardHandler() override
    {
        return widget.GetKeyboardHandler();
    }
    [[nodiscard]] ICustomMouseHandler* GetMouseHandler() override
    {
        return widget.GetMouseHandler();
    }

private:
    ICustomWidget& widget;
};

// Holds the wrapper until the skin takes it; then borrows it. Disconnecting unbinds the custom
// widget once, however many of the skin's books disconnect the host.
class CSkinCustomWidgetHost final : public ICustomWidgetHost
{
public:
    explicit CSkinCustomWidgetHost(CCustomWidgetWrapper* wrapper)
        : ownedWrapper(wrapper), wrapper(wrapper)
    {
    }

    [[nodiscard]] ICustomWidget* GetCustomWidget() override { return wrapper->GetCustomWidget(); }
    [[nodiscard]] GUI::IWidget* GetHostWidget() override { return hostWidget; }
    void SetSize(int width, int height) override { wrapper->SetSize({width, height}); }
    [[nodiscard]] IAppGuiNotifier* GetNotifier() override { return wrapper; }
    void Disconnect() override
    {
        if (isDisconnected)
            return;
        isDisconnected = true;
        wrapper->Disconnect();
    }

    // Null once taken.
    [[nodiscard]] CCustomWidgetWrapper* TakeWrapper() { return ownedWrapper.release(); }
    void SetHostWidget(GUI::IWidget* widget) { hostWidget = widget; }

private:
    std::unique_ptr<CCustomWidgetWrapper> ownedWrapper;
    CCustomWidgetWrapper* wrapper;
    GUI::IWidget* hostWidget = nullptr;
    bool isDisconnected = false;
};

} // namespace

bool CSkinUICustomWidgetBuilder::PreParseWidgetAttributes(
    const Containers::IConstNamedAttributes& attributes)
{
    return handler.PreParseCustomWidgetAttributes(attributes);
}

bool CSkinUICustomWidgetBuilder::StartWidgetElement(
    const Containers::IConstNamedAttributes& attributes)
{
    handler.PushTextState(attributes, false);
    return true;
}

ICustomWidgetHost* CSkinUICustomWidgetBuilder::CreateWidgetHost(ICustomWidget* widget, bool isOwned)
{
    if (widget == nullptr)
        return nullptr;
    ICustomWidget* const held = isOwned ? widget : new CBorrowedCustomWidget(*widget);
    return new CSkinCustomWidgetHost(new CCustomWidgetWrapper(held));
}

void CSkinUICustomWidgetBuilder::AddWidget(ICustomWidgetHost* host,
                                           const Containers::CNamedAttributes& attributes,
                                           bool isPreferredWidthUnset, bool isPreferredHeightUnset)
{
    auto* const skinHost = dynamic_cast<CSkinCustomWidgetHost*>(host);
    CCustomWidgetWrapper* const wrapper = skinHost != nullptr ? skinHost->TakeWrapper() : nullptr;
    if (wrapper == nullptr)
    {
        delete host;
        return;
    }
    handler.ApplyWidgetSize(*wrapper, attributes);
    // The element's copy names a size only where the widget prefers one: the cell follows the
    // content in a direction without. Where the widget prefers a size (0 when it gives none),
    // the cell's default is not fixed at the widget's first size, so a widget that learns its
    // size later (and tells its host) resizes its cell and the cells around it.
    (void)handler.AddLightWidget(wrapper, attributes, true, true, isPreferredWidthUnset,
                                 isPreferredHeightUnset, true);
    skinHost->SetHostWidget(handler.GetCurrentLevel().widget);
    if (ISkinUI* const skinUI = handler.GetSkinUI())
        skinUI->AddConnection(skinHost);
}

CSkinModelFactory* CSkinUICustomWidgetBuilder::GetModelFactory()
{
    return &handler.GetModelFactory();
}

} // namespace Mirren::AppEngine
