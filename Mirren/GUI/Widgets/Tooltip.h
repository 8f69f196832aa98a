// The system's tooltip ("tooltips_class32") as a widget: one tip window serves any number of
// widgets of one host window, each registered as an area with its own text; the tip shows the
// text of the area under the pointer. The host's native window is the one native tool, so the
// tooltip follows each area widget's pointer-over state and swaps the tip text on entry.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/DataModel/CaptureText.h"
#include "Mirren/GUI/ChildWindowWidget.h"
#include "Mirren/GUI/Widgets/NativeControlFont.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Core
{
template<typename T>
class TIConstValue;
}

namespace Mirren::GUI
{
class IEvent;
}

namespace Mirren::GUI::Widgets
{

// GUI thread only; the text values change on the GUI thread. Area widgets and borrowed texts
// must outlive the tooltip or leave it first (RemoveAllAreas).
class CTooltipBase : public CWidget
{
public:
    using TextValue = Core::TIConstValue<const char*>;

    // style 1 makes balloon tips, any other value standard ones. defaultText (may be null) is the
    // text of areas without their own; deleted with the tooltip when owned.
    CTooltipBase(TextValue* defaultText, int style, bool owned);
    CTooltipBase(const CTooltipBase&) = delete;
    CTooltipBase& operator=(const CTooltipBase&) = delete;
    ~CTooltipBase() override;

    // Registers a widget as an area with its own text (null: the default text), owned or
    // borrowed; the widget becomes mouse sensitive. Attached at once when the tip window exists.
    // Always true.
    bool AddArea(IWidgetBase* widget, TextValue* text, bool owned);
    // The text the tip shows from now on (null shows nothing).
    void SetTipText(const char* utf8);
    // The width in pixels within which a tip breaks its lines at word boundaries (initially 4096,
    // so that only the text's own line ends break it); a tip breaks within the work area of the
    // screen too, and stays on it.
    void SetMaxTipWidth(int pixels);
    [[nodiscard]] int GetMaxTipWidth() const { return maxTipWidth; }
    // Whether a mouse button press shows the tip at once instead of hiding it (initially off).
    void SetShowOnClick(bool showOnClick) { isShowingOnClick = showOnClick; }
    // The font of the tips from now on; a font set before creation is applied at creation.
    void SetFont(const Graphics::IFont* font);
    // The tip window's font: the system's tooltip font when none was set.
    [[nodiscard]] Graphics::IFont* GetFont();
    // Detaches every area from its widget and text; with free, deletes them (and their owned
    // texts) too.
    void RemoveAllAreas(bool free);
    [[nodiscard]] int GetAreaCount() const { return static_cast<int>(areas.size()); }
    // Whether the widget is one of the areas.
    [[nodiscard]] bool HasAreaFor(const IWidgetBase* key) const;

    // The tooltip of host, a light widget (or a widget inside a windowed one): the host gets an
    // area with the default text unless it has one, and the tip window is made in the windowed
    // widget that hosts it. False without that widget, and false when host already had an area
    // (the window is made all the same).
    bool CreateInHost(IWidgetBase* host) override;
    // The tooltip of the windowed widget parent itself, with an area that has no widget (so it
    // never becomes active: the tip keeps the default text it had at creation).
    bool CreateInParent(IWidget* parent) override;

private:
    class TTArea;

    // Makes the tip window owned by host's window, attaches every area, applies a font that was
    // set and registers host's window as the tool.
    bool CreateTooltipWindow(IWidget* host);
    void AttachArea(TTArea& area);
    void DetachArea(TTArea& area, bool free);
    // The text an area shows: its own, else the default; null when neither exists.
    [[nodiscard]] TextValue* GetAreaText(const TTArea& area) const;
    void RelayMouseEvent(const IEvent& event);
    void OnAreaHoverChanged(TTArea& area);
    void OnAreaTextChanged(TTArea& area);
    void OnWindowDestroyed();
    void SendActivate(bool active);
    // Whether the pointer is over an area: one of a widget it is over, or the widget-less one of
    // the windowed host.
    [[nodiscard]] bool IsAnyAreaUnderPointer() const;
    // Whether the pointer is over the widget of an area.
    [[nodiscard]] bool IsWidgetAreaUnderPointer() const;
    // Whether an area has no widget: the windowed host's own.
    [[nodiscard]] bool HasWidgetlessArea() const;
    // The tip is active while the pointer is over an area, inactive (hidden) elsewhere.
    void ActivateOverArea();
    void RelayMove();

    Platform::WindowHandle toolWindow{};
    int style;
    bool isShowingOnClick = false;
    int maxTipWidth = 4096;
    CNativeControlFont font;
    bool isFontSet = false;
    Core::TOwnership<TextValue> defaultText;
    // The windowed host's own text, the default text at the tip window's creation, shown over
    // the host outside every widget's area.
    std::string hostText;
    bool hasHostText = false;
    std::vector<std::unique_ptr<TTArea>> areas;
    Core::TCommand<CTooltipBase> destroyListener;
};

// Holds the default text of a CTooltip, so that the text is made before the tooltip and goes
// after it.
struct CTooltipTextHolder
{
    DataModel::CCaptureText defaultTextValue{""};
};

// A tooltip whose default text it owns itself, initially empty.
class CTooltip : private CTooltipTextHolder, public CTooltipBase
{
public:
    explicit CTooltip(int style) : CTooltipBase(&defaultTextValue, style, false) {}

    [[nodiscard]] DataModel::CCaptureText& GetDefaultText() { return defaultTextValue; }
};

} // namespace Mirren::GUI::Widgets
