// The owner of one UI pass over a skin: the entry points that read a skin from a file or a text
// (a pre-pass that records the ids the skin refers to, then the full pass), the root element's
// end, and the element handler that builds everything in between. Parse thread only.
#pragma once

#include "Mirren/AppEngine/SkinUICustomWidgetBuilder.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::GUI
{
class IResourcesManager;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class CModelState;
class CSkinParser;
class ISkinUI;
class ISkinWidget;

class CSkinUIFactory
{
public:
    // The log, the parser, the host (which supplies the skin UI) and the resources are borrowed
    // and outlive the factory. parentSkinUI: the enclosing skin's, null for a top-level skin.
    CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* host,
                   GUI::IResourcesManager* resources, ISkinUI* parentSkinUI);
    CSkinUIFactory(const CSkinUIFactory&) = delete;
    CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;
    ~CSkinUIFactory();

    // The pre-pass alone: records the ids the skin refers to. The result is kept; while it is
    // true the next full pass skips its own pre-pass.
    bool PreParseSkinFile(const char* path);
    bool PreParseSkinString(const char* text);
    // The full pass, after a pre-pass unless one has just succeeded. context (borrowed, may be
    // null): the model values the host keeps across loads, restored when the model is built.
    // False, with "Fatal error: skin loading failed", when either pass failed. Both clear the
    // pre-parsed flag, so the next load runs its pre-pass again.
    bool ParseSkinFile(const char* path, CModelState* context);
    bool ParseSkinString(const char* text, CModelState* context);
    // The base state back to its defaults and every stack emptied; run after each load.
    void Reset();

    // The end of SKIN: the levels its start pushed, then the post-open step, whose result it is.
    bool OnSkinEnd();
    // Set by the SKIN start handler when it pushed a second cell and text level and a second
    // widget level.
    void SetSecondLevels(bool isSecondCellLevel, bool isSecondWidgetLevel)
    {
        secondCellLevel = isSecondCellLevel;
        secondWidgetLevel = isSecondWidgetLevel;
    }

    [[nodiscard]] bool IsPreParsed() const { return isPreParsed; }
    [[nodiscard]] ISkinWidget* GetHost() const { return host; }
    [[nodiscard]] CSkinUIElementsHandler& GetHandler() { return handler; }

private:
    using CStartMember = bool (CSkinUIFactory::*)(const Containers::IConstNamedAttributes&);

    bool PreParse(const char* source, bool isFile);
    bool Parse(const char* source, bool isFile, CModelState* context);
    // Full pass: SKIN's start and end. Pre-pass: its start only.
    void RegisterSkinHandlers();
    // The pre-pass handler of SKIN: PIXEL_SCALE_FACTOR, then the skin's own id. True.
    bool OnPrePassSkin(const Containers::IConstNamedAttributes& attributes);
    // The full pass's SKIN: the model's engine settings, the skin's information for its host,
    // its background and size, and the root the UI is built into (SkinUIRootElement.cpp).
    bool OnSkinStart(const Containers::IConstNamedAttributes& attributes);
    void Report(int32_t type, const char* text) const;

    Core::IMessageLog* log;
    CSkinParser* parser;
    bool isPreParsed = false;
    ISkinWidget* host;
    bool secondCellLevel = false;
    bool secondWidgetLevel = false;
    CSkinUIElementsHandler handler;
    // What the application's custom elements build through, over the handler.
    CSkinUICustomWidgetBuilder customWidgets{handler};
};

} // namespace Mirren::AppEngine
