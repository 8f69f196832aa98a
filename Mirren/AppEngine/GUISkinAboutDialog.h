// The About window whose whole content is a skin: the skin sees the product's name, version,
// copyright and comment as variables, and its "CloseWindow" action closes the window.
#pragma once

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/ProductInfo.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"

namespace Mirren::GUI
{
class IObject;
}

namespace Mirren::AppEngine
{

// The native window exists from Create (or RunModal) until the skin's "CloseWindow" action or
// the user closes it; the caller deletes the dialog after the modal loop returns. GUI thread only.
class CGUISkinAboutDialog final : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
    // The skin file is read at zoom when the window is created.
    CGUISkinAboutDialog(const char* skinPath, double zoom);
    CGUISkinAboutDialog(const CGUISkinAboutDialog&) = delete;
    CGUISkinAboutDialog& operator=(const CGUISkinAboutDialog&) = delete;
    ~CGUISkinAboutDialog() override;

    // Copies the description; its name, version, copyright and comment go to the skin.
    void SetProductInfo(const DataModel::Objects::IConstProductInfo& info);
    // A $name$ variable the skin sees when it is read.
    void SetSkinVariable(const char* name, const char* text) { widget.SetSkinVariable(name, text); }
    // Creates the window over owner (null: over the screen), shows it and runs its modal loop
    // with the owner disabled; false, without a loop, when the window could not be made (a skin
    // that failed to load).
    bool RunModal(GUI::IObject* owner);
    using CWindowBase::RunModal;

    bool Create(Platform::WindowHandle owner) override;
    [[nodiscard]] GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    // Publishes the variables and the close action, reads the skin and places its widget in the
    // window; false (no window) when the skin fails to load.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;

    [[nodiscard]] CGUISkinWidget& GetSkinWidget() { return widget; }
    [[nodiscard]] const DataModel::Objects::CProductInfo& GetProductInfo() const { return product; }

private:
    // The close action's command: destroys the window later, from its own thread's queue.
    void PostDestroy();
    void DestroyNow(int);
    void OnSkinSizeChanged();

    Core::CCharString skinPath;
    double zoom;
    DataModel::Objects::CProductInfo product{nullptr, nullptr, nullptr, nullptr, nullptr};
    Core::TCommand<CGUISkinAboutDialog> sizeListener{this, &CGUISkinAboutDialog::OnSkinSizeChanged};
    Core::TCommand<CGUISkinAboutDialog> closeCommand{this, &CGUISkinAboutDialog::PostDestroy};
    CGUISkinWidget widget;
};

} // namespace Mirren::AppEngine
