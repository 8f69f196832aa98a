// A windowless widget that shows a skin of its own inside another skin: its source (a skin file
// or inline skin markup), whether it may load it, and the reloads that a change of source asks
// for, run later on the GUI thread. How a source is loaded is the command its builder gives it.
#pragma once

#include "Mirren/AppEngine/SkinWidget.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <memory>

namespace Mirren::System
{
class CCancellableThreadInvoker;
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::AppEngine
{

// What a sub-skin's source is.
enum class ESubSkinSourceKind : int
{
    kFile = 0,
    kInline = 1,
};

// Loads a sub-skin's source into it. GUI thread only.
class ISubSkinLoader
{
public:
    // True when the skin is loaded.
    virtual bool Load(const char* text, ESubSkinSourceKind kind) = 0;
    virtual ~ISubSkinLoader() {}
};

// GUI thread only. Reloads are posted through an invoker the widget owns in front of the GUI
// thread's invoker: those still pending when the widget goes never run.
class CGUISubSkinLightWidget final : public GUI::CLightWidget, public virtual ISkinWidget
{
public:
    // guiInvoker: the GUI thread's invoker, which must outlive the widget; loader (may be null,
    // loading nothing) is borrowed.
    CGUISubSkinLightWidget(System::IThreadInvoker* guiInvoker, ISubSkinLoader* loader);
    CGUISubSkinLightWidget(const CGUISubSkinLightWidget&) = delete;
    CGUISubSkinLightWidget& operator=(const CGUISubSkinLightWidget&) = delete;
    ~CGUISubSkinLightWidget() override;

    // The source text when it is a file (an inline source), else null.
    [[nodiscard]] const char* GetSourceFile() const;
    [[nodiscard]] const char* GetInlineSource() const;
    void SetSourceFile(const char* path);
    void SetInlineSource(const char* markup);
    [[nodiscard]] ESubSkinSourceKind GetSourceKind() const { return kind; }
    [[nodiscard]] bool IsLoadEnabled() const { return isLoadEnabled; }
    // Enabling issues the reload that waits, if any.
    void SetLoadEnabled(bool enabled);
    // A request equal to the current source (same kind and text; paths compared in normal form)
    // changes nothing. Otherwise the source becomes text and kind, its reload is posted while
    // loading is enabled and waits (only the last one) otherwise, and the source-file event is
    // notified for a file, the inline-source event for markup, both when the kind changed.
    void RequestReload(const char* text, ESubSkinSourceKind newKind);
    // Sets the source without reloading or notifying, as the builder does from the element.
    void InitSource(const char* text, ESubSkinSourceKind newKind);
    [[nodiscard]] Core::IEventProvider& GetSourceFileEvent() { return sourceFileEvent; }
    [[nodiscard]] Core::IEventProvider& GetInlineSourceEvent() { return inlineSourceEvent; }
    // The open command: loads the source now while loading is enabled.
    [[nodiscard]] IWidgetOpenCommand& GetOpenCommand() { return openCommand; }

    // ISkinWidget: a sub-skin has no window of its own, so its window opacity reads 1.
    [[nodiscard]] bool IsLoaded() const override { return isLoaded; }
    [[nodiscard]] Core::IEventProvider& GetLoadedChangedEvent() override { return loadedEvent; }
    void SetWindowOpacity(double) override {}
    [[nodiscard]] double GetWindowOpacity() const override { return 1.0; }

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }

private:
    class COpenCommand final : public IWidgetOpenCommand
    {
    public:
        explicit COpenCommand(CGUISubSkinLightWidget& widget) : widget(widget) {}
        bool Open() override;
        void Close() override {}
        void Enable(bool) override {}

    private:
        CGUISubSkinLightWidget& widget;
    };

    void PostReload();
    void Reload();
    [[nodiscard]] bool IsSameSource(const char* text, ESubSkinSourceKind newKind) const;

    Graphics::CColorDrawer drawer;
    ISubSkinLoader* loader;
    Core::CCharString source;
    ESubSkinSourceKind kind = ESubSkinSourceKind::kFile;
    bool hasSource = false;
    bool isLoadEnabled = false;
    bool isReloadWaiting = false;
    bool isLoaded = false;
    Core::CEventProvider sourceFileEvent;
    Core::CEventProvider inlineSourceEvent;
    Core::CEventProvider loadedEvent;
    COpenCommand openCommand{*this};
    // Last: it goes first, cancelling the reloads still pending.
    std::unique_ptr<System::CCancellableThreadInvoker> invoker;
};

} // namespace Mirren::AppEngine
