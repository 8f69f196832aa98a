// The tooltip's areas, its tip window and the relay of the areas' pointer messages to it.
#include "Mirren/GUI/Widgets/Tooltip.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/GUI/Events.h"

#include "Platform/Controls.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Types.h"

namespace Mirren::GUI::Widgets
{

namespace TooltipDetail
{
constexpr int kBalloonStyle = 1;
// The tool is registered with this text, which stays until a SetTipText replaces it; creation does
// so at once when the default text has a value.
constexpr const char* kNoText = "No text";
} // namespace TooltipDetail

// One registered area: its text, the widget whose pointer-over state drives it, and the
// listeners it keeps on them while attached.
class CTooltipBase::TTArea
{
public:
    // The key identifies the area and supplies the native events to relay; the widget supplies the
    // pointer-over state. AddArea passes the same widget for both, while CreateInParent passes a
    // null widget for the windowed host.
    TTArea(CTooltipBase& tooltip, IWidgetBase* key, IWidgetBase* widget, TextValue* text,
        bool owned)
        : text(text, owned), key(key), widget(widget), tooltip(tooltip)
    {
    }

    void OnTextChanged() { tooltip.OnAreaTextChanged(*this); }
    void OnHoverChanged() { tooltip.OnAreaHoverChanged(*this); }

    Core::TOwnership<TextValue> text;
    IWidgetBase* key;
    IWidgetBase* widget;
    CTooltipBase& tooltip;
    // Whether the widget was under the pointer at the last hover change. It gates text changes, so
    // an area that was never entered cannot replace the text on show.
    bool isActive = false;
    // The listeners are bound to this object's address, which is why the tooltip keeps its areas
    // behind unique_ptr: growth of the vector must not move them.
    Core::TCommand<TTArea> textListener{this, &TTArea::OnTextChanged};
    Core::TCommand<TTArea> hoverListener{this, &TTArea::OnHoverChanged};
    Core::TArgCommand<CTooltipBase, const IEvent&> relayListener{&tooltip,
        &CTooltipBase::RelayMouseEvent};
    // One flag for each listener, so that AttachArea can run again without adding a listener twice
    // and DetachArea removes only what was added.
    bool isRelayAttached = false;
    bool isHoverAttached = false;
    bool isTextAttached = false;
};

CTooltipBase::CTooltipBase(TextValue* defaultText, int style, bool owned)
    : style(style), defaultText(defaultText, owned),
      destroyListener(this, &CTooltipBase::OnWindowDestroyed)
{
    GetDestroyEvents().AddListener(destroyListener);
}

CTooltipBase::~CTooltipBase()
{
    // With the listener gone, the Destroy below no longer reaches OnWindowDestroyed; the areas are
    // detached and deleted before it instead.
    GetDestroyEvents().RemoveListener(destroyListener);
    RemoveAllAreas(true);
    Destroy();
}

bool CTooltipBase::AddArea(IWidgetBase* widget, TextValue* text, bool owned)
{
    if (widget != nullptr)
        widget->SetMouseSensitive(true);
    // Duplicates are not looked for here: a widget added twice gets two areas. CreateInHost and
    // CreateInParent ask HasAreaFor first.
    areas.push_back(std::make_unique<TTArea>(*this, widget, widget, text, owned));
    if (window != Platform::kNoWindow)
        AttachArea(*areas.back());
    return true;
}

void CTooltipBase::SetTipText(const char* utf8)
{
    // Without a window the text is dropped, not kept for a later creation.
    if (window == Platform::kNoWindow)
        return;
    Platform::CToolInfo info;
    // Window and id must be the pair that CreateTooltipWindow registered, since the control finds
    // its tool by them.
    info.window = toolWindow;
    info.id = static_cast<std::uintptr_t>(toolWindow);
    info.text = utf8;
    Platform::SendMessage(window, Platform::Ttm::UpdateTipText, 0,
        reinterpret_cast<Platform::LParam>(&info));
}

void CTooltipBase::SetMaxTipWidth(int pixels)
{
    // Kept as well as sent, because each new tip window has to be given the width again.
    maxTipWidth = pixels;
    if (window != Platform::kNoWindow)
        Platform::SendMessage(window, Platform::Ttm::SetMaxTipWidth, 0, maxTipWidth);
}

void CTooltipBase::SetFont(const Graphics::IFont* newFont)
{
    // Set for a null font too. Without the flag, creation leaves the new window's own font alone.
    isFontSet = true;
    font.SetFont(newFont, window);
}

Graphics::IFont* CTooltipBase::GetFont()
{
    return font.GetFont(window);
}

void CTooltipBase::RemoveAllAreas(bool free)
{
    // Detaching comes before the areas are deleted, otherwise widgets and texts would still hold
    // listeners of deleted areas. Without free the areas stay listed and the next creation
    // attaches them again.
    for (const std::unique_ptr<TTArea>& area : areas)
        DetachArea(*area, free);
    if (free)
        areas.clear();
}

bool CTooltipBase::CreateInHost(IWidgetBase* host)
{
    Destroy();
    IWidget* const hostWidget = host != nullptr ? host->GetParentWidget() : nullptr;
    if (hostWidget == nullptr)
        return false;
    // Areas outlive the window, so making the tooltip again for the same host finds its area, sets
    // isAdded to false and returns false although the new window exists.
    const bool isAdded = !HasAreaFor(host);
    // The default text is lent to the area, not owned by it, so that it is not deleted twice. As
    // the area's own text it also gets a text listener.
    if (isAdded)
        AddArea(host, defaultText.GetObject(), false);
    const bool isCreated = CreateTooltipWindow(hostWidget);
    return isAdded && isCreated;
}

bool CTooltipBase::CreateInParent(IWidget* parent)
{
    if (parent == nullptr)
        return false;
    parent->SetMouseSensitive(true);
    // With a null widget the area relays the parent's pointer messages but has no hover state to
    // follow. Unlike in CreateInHost, an area that already exists does not turn the result false.
    if (!HasAreaFor(parent))
        areas.push_back(
            std::make_unique<TTArea>(*this, parent, nullptr, defaultText.GetObject(), false));
    return CreateTooltipWindow(parent);
}

bool CTooltipBase::CreateTooltipWindow(IWidget* host)
{
    Destroy();
    SetVisible(false);
    Platform::InitCommonControls();
    // AlwaysTip shows tips even while the owner window is inactive; NoPrefix keeps an ampersand in
    // the text as a character.
    std::uint32_t tipStyle = Platform::Tts::AlwaysTip | Platform::Tts::NoPrefix;
    if (style == TooltipDetail::kBalloonStyle)
        tipStyle |= Platform::Tts::Balloon;
    CreateControl(0, Platform::kTooltipClass, nullptr, tipStyle, host);
    if (window == Platform::kNoWindow)
        return false;
    // Attached only once the window exists, since the hover handler sends to it without checking.
    for (const std::unique_ptr<TTArea>& area : areas)
        AttachArea(*area);
    if (isFontSet)
        font.ApplyToWindow(window);
    toolWindow = host->GetNativeHandle();
    Platform::CToolInfo info;
    // IdIsHwnd makes the id a window handle, and Subclass lets the control watch that window's
    // mouse messages by itself.
    info.flags = Platform::Ttf::IdIsHwnd | Platform::Ttf::Subclass;
    info.window = toolWindow;
    info.id = static_cast<std::uintptr_t>(toolWindow);
    info.text = TooltipDetail::kNoText;
    Platform::SendMessage(window, Platform::Ttm::AddTool, 0,
        reinterpret_cast<Platform::LParam>(&info));
    // The text the windowed host's own area keeps: the default text as it is now.
    const char* const created =
        defaultText.GetObject() != nullptr ? defaultText->GetValue() : nullptr;
    // Both conditions matter: a tooltip made by CreateInHost alone has no widget-less area, so
    // outside its widgets it goes inactive instead of showing a host text.
    hasHostText = created != nullptr && HasWidgetlessArea();
    hostText = created != nullptr ? created : "";
    if (created != nullptr)
        SetTipText(created);
    Platform::SendMessage(window, Platform::Ttm::SetMaxTipWidth, 0, maxTipWidth);
    return true;
}

void CTooltipBase::AttachArea(TTArea& area)
{
    if (area.key != nullptr && !area.isRelayAttached)
    {
        area.key->GetNativeEvents().AddListener(area.relayListener);
        area.isRelayAttached = true;
    }
    if (area.widget != nullptr && !area.isHoverAttached)
    {
        area.widget->GetMouseOverEvents().AddListener(area.hoverListener);
        area.isHoverAttached = true;
    }
    // An area with a null text gets no text listener; it reads the default text when the pointer
    // enters it.
    if (area.text.GetObject() != nullptr && !area.isTextAttached)
    {
        area.text->GetValueChangedEvent().AddListener(area.textListener);
        area.isTextAttached = true;
    }
}

void CTooltipBase::DetachArea(TTArea& area, bool free)
{
    if (area.isRelayAttached)
        area.key->GetNativeEvents().RemoveListener(area.relayListener);
    if (area.isHoverAttached)
        area.widget->GetMouseOverEvents().RemoveListener(area.hoverListener);
    if (area.isTextAttached)
        area.text->GetValueChangedEvent().RemoveListener(area.textListener);
    area.isRelayAttached = false;
    area.isHoverAttached = false;
    area.isTextAttached = false;
    // Last, because the text listener has to be removed through the text while the area still
    // refers to it.
    if (free)
        area.text.Reset(nullptr, false);
}

bool CTooltipBase::HasWidgetlessArea() const
{
    for (const std::unique_ptr<TTArea>& area : areas)
        if (area->widget == nullptr)
            return true;
    return false;
}

bool CTooltipBase::HasAreaFor(const IWidgetBase* key) const
{
    for (const std::unique_ptr<TTArea>& area : areas)
        if (area->key == key)
            return true;
    return false;
}

CTooltipBase::TextValue* CTooltipBase::GetAreaText(const TTArea& area) const
{
    return area.text.GetObject() != nullptr ? area.text.GetObject() : defaultText.GetObject();
}

void CTooltipBase::SendActivate(bool active)
{
    Platform::SendMessage(window, Platform::Ttm::Activate, active ? 1 : 0, 0);
}

bool CTooltipBase::IsWidgetAreaUnderPointer() const
{
    for (const std::unique_ptr<TTArea>& area : areas)
        if (area->widget != nullptr && area->widget->IsMouseOver())
            return true;
    return false;
}

bool CTooltipBase::IsAnyAreaUnderPointer() const
{
    for (const std::unique_ptr<TTArea>& area : areas)
        if (area->widget == nullptr || area->widget->IsMouseOver())
            return true;
    return false;
}

void CTooltipBase::ActivateOverArea()
{
    SendActivate(IsAnyAreaUnderPointer());
}

void CTooltipBase::RelayMove()
{
    Platform::CMessage message;
    message.window = toolWindow;
    message.id = Platform::Msg::MouseMove;
    // The control treats this as a mouse move over the tool, which is what starts its delay before
    // showing the tip.
    Platform::SendMessage(window, Platform::Ttm::RelayEvent, 0,
        reinterpret_cast<Platform::LParam>(&message));
}

void CTooltipBase::RelayMouseEvent(const IEvent& event)
{
    const INativeEvent* const native = event.GetNativeEvent();
    if (native == nullptr || window == Platform::kNoWindow)
        return;
    switch (native->GetMessageId())
    {
    case Platform::Msg::MouseMove:
        RelayMove();
        break;
    case Platform::Msg::LButtonDown:
    case Platform::Msg::RButtonDown:
    case Platform::Msg::MButtonDown:
        // With show-on-click off, a press hides the tip and it stays inactive until a button goes
        // up, the pointer leaves or an area's hover state changes.
        if (isShowingOnClick)
        {
            ActivateOverArea();
            RelayMove();
        }
        else
            SendActivate(false);
        break;
    case Platform::Msg::LButtonUp:
    case Platform::Msg::RButtonUp:
    case Platform::Msg::MButtonUp:
        ActivateOverArea();
        break;
    case Platform::Msg::MouseLeave:
        // Deactivating first hides a tip on show; the next call makes the control active again if
        // an area still counts, so a windowed host's tip can come back.
        SendActivate(false);
        ActivateOverArea();
        break;
    default:
        break;
    }
}

void CTooltipBase::OnAreaHoverChanged(TTArea& area)
{
    // Leaving an area hides its tip. Back over the host's window outside every widget's area,
    // the tip tells the host's own text (the windowed host's area) or, without one, stays
    // inactive: the moves the tip window sees there would otherwise bring back the text of the
    // area last left.
    if (area.widget != nullptr && !area.widget->IsMouseOver())
        SendActivate(false);
    area.isActive = area.widget == nullptr || area.widget->IsMouseOver();
    // The order of two hover changes does not matter. Going from A to B with B's change first, B's
    // text is set; A's change then finds B under the pointer, skips the host text, activates the
    // tip again and returns below with B's text intact.
    if (!IsWidgetAreaUnderPointer() && hasHostText)
        SetTipText(hostText.c_str());
    ActivateOverArea();
    // The tip was inactive for the moves that came before this change: the delay of the area
    // under the pointer starts now.
    if (IsAnyAreaUnderPointer())
        RelayMove();
    if (!area.isActive)
        return;
    if (TextValue* const text = GetAreaText(area))
        SetTipText(text->GetValue());
}

void CTooltipBase::OnAreaTextChanged(TTArea& area)
{
    // Nothing is lost for an inactive area: its text is read afresh on the next entry.
    if (!area.isActive)
        return;
    if (TextValue* const text = GetAreaText(area))
        SetTipText(text->GetValue());
}

void CTooltipBase::OnWindowDestroyed()
{
    // The areas keep their texts, so a later creation can attach them again. Until then no hover
    // change may arrive, as its handler would send to a window that is gone.
    for (const std::unique_ptr<TTArea>& area : areas)
        DetachArea(*area, false);
}

} // namespace Mirren::GUI::Widgets
