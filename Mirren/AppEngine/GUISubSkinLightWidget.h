// A windowless widget that shows a skin of its own inside another skin: its source (a skin file
// or inline skin markup), whether it may load it, and the reloads that a change of source asks
// for, run later on the GUI thread. How a source is loaded is the command its builder gives it.
#pragma once

#include "Mirren/AppEngine/SkinWidget.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <cstdint>
#include <memory>

namespace Mirren::DataModel::Objects
{
class IPostCreateCallBackFactory;
} // namespace Mirren::DataModel::Objects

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

class CModelState;
struct CSkinInformation;

// Loads a sub-skin's source into it and reaches the values of the sub-skin's own model. GUI
// thread only. A loader without a model keeps the defaults: no values saved, none applied.
class ISubSkinLoader
{
public:
    // True when the skin is loaded.
    virtual bool Load(const char* text, ESubSkinSourceKind kind) = 0;
    // Loads the source and then sets the model's values from state (may be null: the loader
    // keeps the values the model had, as Load does).
    virtual bool LoadWithState(const char* text, ESubSkinSourceKind kind, CModelState* state)
    {
        (void)state;
        return Load(text, kind);
    }
    // Sets the loaded model's values from state.
    virtual void ApplyState(CModelState& state) { (void)state; }
    // Saves the model's values into state; false when there is no model.
    virtual bool SaveState(CModelState& state)
    {
        (void)state;
        return false;
    }
    // Fires after any value of the model changed; null without a model.
    [[nodiscard]] virtual Core::IEventProvider* GetValuesChangedEvent() { return nullptr; }
    // What the states of the model's values are bound to (the property values' post-create
    // callbacks); may be null.
    [[nodiscard]] virtual DataModel::Objects::IPostCreateCallBackFactory* GetStateContext()
    {
        return nullptr;
    }
    virtual ~ISubSkinLoader() {}
};

// GUI thread only. Reloads are posted through an invoker the widget owns in front of the GUI
// thread's invoker: those still pending when the widget goes never run.
class CGUISubSkinLightWidget final : public GUI::CLightWidget,
                                     public virtual ISkinWidget,
                                     public virtual Core::IDisconnect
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
    // As above for sourceIndex 0 (a file) or 1 (markup); with a state (copied) the model takes
    // its values: at once when the sub-skin is loaded from the same source, else after the
    // reload it asks for.
    void RequestReload(const char* text, std::int32_t sourceIndex, const CModelState* state);
    // The current source text, whatever its kind, and its index (0 a file, 1 markup).
    [[nodiscard]] const char* GetSourceText() const { return source.c_str(); }
    [[nodiscard]] std::int32_t GetSourceIndex() const { return static_cast<std::int32_t>(kind); }
    // The source given in the skin, to fall back on.
    [[nodiscard]] const char* GetDefaultSource() const { return defaultSource.c_str(); }
    void SetDefaultSource(const char* path) { defaultSource = path != nullptr ? path : ""; }
    // When a load fails, the default source is loaded instead: always after a file, after markup
    // only with this flag ("fallback_to_default").
    void SetFallbackToDefault(bool isEnabled) { isFallbackToDefault = isEnabled; }
    [[nodiscard]] bool IsFallbackToDefault() const { return isFallbackToDefault; }
    // The folder relative skin files are read from ("root_path"), kept with "." and ".." resolved
    // and without a trailing "/"; empty for the enclosing skin's folder.
    void SetRootPath(const char* path);
    [[nodiscard]] const char* GetRootPath() const { return rootPath.c_str(); }
    // Saves the sub-skin model's values into state; false without a model.
    bool SaveModelState(CModelState& state);
    // The sub-skin model's any-value-changed event, or null without a model.
    [[nodiscard]] Core::IEventProvider* GetModelValuesChangedEvent();
    [[nodiscard]] DataModel::Objects::IPostCreateCallBackFactory* GetModelStateContext();
    // Sets the source without reloading or notifying, as the builder does from the element.
    void InitSource(const char* text, ESubSkinSourceKind newKind);
    [[nodiscard]] Core::IEventProvider& GetSourceFileEvent() { return sourceFileEvent; }
    [[nodiscard]] Core::IEventProvider& GetInlineSourceEvent() { return inlineSourceEvent; }
    // The open command: loads the source now while loading is enabled and the sub-skin is not
    // loaded yet. It fails when that load (with its fallback) failed; nothing to load, or loading
    // disabled, is no failure.
    [[nodiscard]] IWidgetOpenCommand& GetOpenCommand() { return openCommand; }

    // What the sub-skin declares about itself, and how its loading is reported.
    [[nodiscard]] virtual const char* GetAuthor() const;
    [[nodiscard]] virtual const char* GetComment() const;
    [[nodiscard]] virtual const char* GetName() const;
    [[nodiscard]] virtual const char* GetLanguageVersion() const;
    [[nodiscard]] virtual const char* GetEngineVersion() const;
    [[nodiscard]] const CSkinInformation& GetInformation() const { return *information; }
    void SetAuthor(const char* text) override;
    void SetComment(const char* text) override;
    void SetName(const char* text) override;
    void SetLanguageVersion(const char* text) override;
    void SetEngineVersion(const char* text) override;
    void SetShowInfo(bool show) override;
    void SetShowWarnings(bool show) override;
    void SetShowMessages(bool show) override;
    void SetLogFilePath(const char* path) override;
    [[nodiscard]] GUI::ILightWidget* GetLightWidget() override { return this; }

    // ISkinWidget: a sub-skin has no window of its own, so its window opacity reads 1.
    [[nodiscard]] bool IsLoaded() const override { return isLoaded; }
    [[nodiscard]] Core::IEventProvider& GetLoadedChangedEvent() override { return loadedEvent; }
    void SetWindowOpacity(double) override {}
    [[nodiscard]] double GetWindowOpacity() const override { return 1.0; }

    // The enclosing skin lets go of the sub-skin: reloads still waiting, or asked for later, load
    // nothing.
    void Disconnect() override { isAttached = false; }
    [[nodiscard]] bool IsAttached() const { return isAttached; }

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
    std::unique_ptr<CSkinInformation> information;
    ISubSkinLoader* loader;
    Core::CCharString source;
    Core::CCharString defaultSource;
    Core::CCharString rootPath;
    bool isFallbackToDefault = false;
    // The values the next reload gives the model, if any.
    std::unique_ptr<CModelState> waitingState;
    ESubSkinSourceKind kind = ESubSkinSourceKind::kFile;
    bool hasSource = false;
    bool isLoadEnabled = false;
    bool isReloadWaiting = false;
    bool isLoaded = false;
    bool isAttached = true;
    Core::CEventProvider sourceFileEvent;
    Core::CEventProvider inlineSourceEvent;
    Core::CEventProvider loadedEvent;
    COpenCommand openCommand{*this};
    // Last: it goes first, cancelling the reloads still pending.
    std::unique_ptr<System::CCancellableThreadInvoker> invoker;
};

} // namespace Mirren::AppEngine
