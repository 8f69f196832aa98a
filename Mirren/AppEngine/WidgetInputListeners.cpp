// The input listeners of exposed widget values: each subscribes to one or two events of the
// widget at construction and leaves them at destruction.
#include "Mirren/AppEngine/WidgetInputListeners.h"

#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/WidgetBase.h"

#include <cstring>

namespace Mirren::AppEngine
{
namespace
{

// Whether name is one whole item of the ";"-separated list.
[[nodiscard]] bool IsKeyListItem(const char* list, const char* name)
{
    // The length is compared as well as the text, so a name that only begins an item does not
    // match: with "F12;Tab", the name "F1" has length 2 against 3 for the first item and is
    // refused. Spaces around an item count as part of it.
    const size_t length = std::strlen(name);
    for (const char* item = list;;)
    {
        const char* const end = std::strchr(item, ';');
        const size_t itemLength =
            end != nullptr ? static_cast<size_t>(end - item) : std::strlen(item);
        if (itemLength == length && std::strncmp(item, name, length) == 0)
            return true;
        // No further separator means the last item was just compared, so the list is exhausted.
        if (end == nullptr)
            return false;
        item = end + 1;
    }
}

} // namespace

Core::CCharString GetKeyName(const GUI::IKeyEvent& event)
{
    const GUI::Keys::EVirtualKey key = event.GetKey();
    if (key == GUI::Keys::kCharacter)
    {
        const char* const text = event.GetText();
        return Core::CCharString(text != nullptr ? text : "");
    }
    // The "unknown" item is shut out together with out-of-range values, and the walk below depends
    // on this: each key it lets through has a ";" before and after its item, so neither search can
    // return null.
    if (key < GUI::Keys::kCharacter || key >= GUI::Keys::kOther)
        return {};
    const char* item = kExposedKeyNames;
    // Skips one separator per step. Key 3 passes "character", "Enter" and "Space" and stops at
    // "Tab", whose end is the next ";". The enumeration and the name list must therefore keep the
    // same order.
    for (int index = 0; index < key; ++index)
        item = std::strchr(item, ';') + 1;
    const char* const end = std::strchr(item, ';');
    Core::CCharString name;
    name.Append(item, static_cast<int>(end - item));
    return name;
}

// ---- mouse position ----

CWidgetMousePositionWrapper::CWidgetMousePositionWrapper(GUI::IWidgetBase& widget, double scale)
    : scale(scale < 0.0 ? 1.0 : scale),
      moveCommand(this, &CWidgetMousePositionWrapper::OnMouseMove), widget(&widget)
{
    widget.GetMouseMoveEvents().AddListener(moveCommand);
}

CWidgetMousePositionWrapper::~CWidgetMousePositionWrapper()
{
    widget->GetMouseMoveEvents().RemoveListener(moveCommand);
}

double CWidgetMousePositionWrapper::GetMouseX() const
{
    // A scale of 0 reads the pixels as they are.
    return scale != 0.0 ? position.x / scale : position.x;
}

double CWidgetMousePositionWrapper::GetMouseY() const
{
    return scale != 0.0 ? position.y / scale : position.y;
}

double CWidgetMousePositionWrapper::GetMouseScreenX() const
{
    // The scale plays no part here: with a corner at 100 and a position of 30 pixels the result is
    // 130, even when the scale is 2 and GetMouseX gives 15.
    return GetWidgetScreenCorner().x + position.x;
}

double CWidgetMousePositionWrapper::GetMouseScreenY() const
{
    return GetWidgetScreenCorner().y + position.y;
}

Core::C2DPoint CWidgetMousePositionWrapper::GetWidgetScreenCorner() const
{
    // The corner is converted through the parent when there is one, otherwise through the widget
    // itself if it is also an IWidget. If neither applies, the position in the window is returned
    // unconverted.
    Core::C2DPoint corner = widget->GetPositionInWindow();
    if (const GUI::IWidget* const parent = widget->GetParentWidget(); parent != nullptr)
        (void)GUI::ClientToScreenOf(*parent, corner);
    else if (const auto* const self = dynamic_cast<const GUI::IWidget*>(widget); self != nullptr)
        (void)GUI::ClientToScreenOf(*self, corner);
    return corner;
}

void CWidgetMousePositionWrapper::OnMouseMove(const Core::C2DPoint& point)
{
    const Core::C2DPoint previous = position;
    // Both coordinates are stored before either event fires, so a listener to the x event that
    // also reads y gets the new pair. A move from (10, 5) to (10, 8) fires only the y event.
    position = point;
    if (point.x != previous.x)
        xChanged.Notify();
    if (point.y != previous.y)
        yChanged.Notify();
}

// ---- mouse buttons ----

CWidgetMouseButtonsState::CWidgetMouseButtonsState(GUI::IWidgetBase& widget)
    : buttonCommand(this, &CWidgetMouseButtonsState::OnMouseButton),
      mouseOverCommand(this, &CWidgetMouseButtonsState::OnMouseOverChanged), widget(&widget)
{
    widget.GetMouseButtonEvents().AddListener(buttonCommand);
    widget.GetMouseOverEvents().AddListener(mouseOverCommand);
}

CWidgetMouseButtonsState::~CWidgetMouseButtonsState()
{
    widget->GetMouseOverEvents().RemoveListener(mouseOverCommand);
    widget->GetMouseButtonEvents().RemoveListener(buttonCommand);
}

void CWidgetMouseButtonsState::OnMouseButton(const GUI::IMouseEvent& event)
{
    // The mask is rebuilt from the state of all three buttons, not from the one that caused the
    // event; left and middle held together give 1 | 4 = 5.
    int newButtons = 0;
    if (event.IsButtonDown(GUI::MouseButton::kLeftButton))
        newButtons |= 1;
    if (event.IsButtonDown(GUI::MouseButton::kRightButton))
        newButtons |= 2;
    if (event.IsButtonDown(GUI::MouseButton::kMiddleButton))
        newButtons |= 4;
    ChangeButtons(newButtons);
}

void CWidgetMouseButtonsState::OnMouseOverChanged()
{
    // A captured mouse keeps its buttons, so a drag that began on the widget still counts as
    // pressed outside it. Entering the widget changes nothing here.
    if (!widget->IsMouseOver() && !widget->IsMouseCaptured())
        ChangeButtons(0);
}

void CWidgetMouseButtonsState::ChangeButtons(int newButtons)
{
    if (newButtons == buttons)
        return;
    // Stored before the notification, because listeners read the value back through GetButtons.
    buttons = newButtons;
    buttonsChanged.Notify();
}

// ---- wheel ----

CWidgetMouseWheelEventsWrapper::CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase& widget)
    : wheelCommand(this, &CWidgetMouseWheelEventsWrapper::OnWheel), widget(&widget)
{
    widget.GetMouseWheelEvents().AddListener(wheelCommand);
}

CWidgetMouseWheelEventsWrapper::~CWidgetMouseWheelEventsWrapper()
{
    widget->GetMouseWheelEvents().RemoveListener(wheelCommand);
}

void CWidgetMouseWheelEventsWrapper::OnWheel(const GUI::IMouseWheelEvent& event)
{
    // The sign picks the direction, so at most one of the loops runs: 3 steps fire the up event
    // three times, -2 fire the down event twice, and 0 fires nothing.
    const int32_t steps = event.GetWheelSteps();
    for (int32_t step = 0; step < steps; ++step)
        wheelUp.Notify();
    for (int32_t step = 0; step < -steps; ++step)
        wheelDown.Notify();
}

// ---- double click ----

CWidgetMouseDoubleClickEventWrapper::CWidgetMouseDoubleClickEventWrapper(GUI::IWidgetBase& widget)
    : doubleClickCommand(this, &CWidgetMouseDoubleClickEventWrapper::OnDoubleClick), widget(&widget)
{
    widget.GetMouseDoubleClickEvents().AddListener(doubleClickCommand);
}

CWidgetMouseDoubleClickEventWrapper::~CWidgetMouseDoubleClickEventWrapper()
{
    widget->GetMouseDoubleClickEvents().RemoveListener(doubleClickCommand);
}

void CWidgetMouseDoubleClickEventWrapper::OnDoubleClick(const GUI::IMouseEvent&)
{
    doubleClicked.Notify();
}

// ---- keys ----

CWidgetKeyEventsWrapper::CKeysFilter::CKeysFilter(const char* handledKeys)
    : handledKeys(handledKeys != nullptr ? handledKeys : "")
{
}

bool CWidgetKeyEventsWrapper::CKeysFilter::Accept(const GUI::IKeyEvent& event)
{
    // Only the whole text "all" is the wildcard; inside a list such as "all;F1" it is compared
    // like any other item.
    if (std::strcmp(handledKeys.c_str(), "all") == 0)
        return true;
    if (handledKeys.IsEmpty())
        return false;
    const Core::CCharString name = GetKeyName(event);
    // An empty name is refused first, since it would otherwise equal an empty item in a list such
    // as "F1;;F2".
    return !name.IsEmpty() && IsKeyListItem(handledKeys.c_str(), name.c_str());
}

CWidgetKeyEventsWrapper::CWidgetKeyEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys)
    : keyCommand(this, &CWidgetKeyEventsWrapper::OnKey), widget(&widget)
{
    // A null text still gets a filter, one that accepts nothing; leaving the filter null would
    // mean every key.
    if (handledKeys == nullptr || std::strcmp(handledKeys, "all") != 0)
        filter = std::make_unique<CKeysFilter>(handledKeys);
}

void CWidgetKeyEventsWrapper::Subscribe(Core::TIArgEventProvider<const GUI::IKeyEvent&>* provider)
{
    if (provider != nullptr)
        provider->AddListener(keyCommand);
}

void CWidgetKeyEventsWrapper::Unsubscribe(Core::TIArgEventProvider<const GUI::IKeyEvent&>* provider)
{
    if (provider != nullptr)
        provider->RemoveListener(keyCommand);
}

void CWidgetKeyEventsWrapper::OnKey(const GUI::IKeyEvent& event)
{
    const GUI::Keys::EVirtualKey newKey = event.GetKey();
    const char* const text = newKey == GUI::Keys::kCharacter ? event.GetText() : nullptr;
    const char* const newCharacters = text != nullptr ? text : "";
    const bool areCharactersChanged = std::strcmp(newCharacters, characters.c_str()) != 0;
    const bool isKeyChanged = newKey != key;
    // Key and characters are both updated before any event fires, so listeners see a matching
    // pair. Typing "a" and then "b" changes only the characters.
    key = newKey;
    if (areCharactersChanged)
        characters = newCharacters;
    if (isKeyChanged)
        keyChanged.Notify();
    if (areCharactersChanged)
        charactersChanged.Notify();
    // Comes after the change events and fires even when key and characters stay the same, so
    // pressing one key twice is reported twice. A repeat count of 0 updates the state without a
    // key event.
    for (uint16_t repeat = event.GetRepeatCount(); repeat > 0; --repeat)
        keyEvent.Notify();
}

CWidgetKeyDownEventsWrapper::CWidgetKeyDownEventsWrapper(GUI::IWidgetBase& widget,
                                                         const char* handledKeys)
    : CWidgetKeyEventsWrapper(widget, handledKeys)
{
    // The base constructor has already made the filter, which is needed here to ask for the
    // provider.
    Subscribe(widget.GetKeyDownEvents(GetFilter()));
}

CWidgetKeyDownEventsWrapper::~CWidgetKeyDownEventsWrapper()
{
    // Done here and not in the base destructor, because the provider is looked up again with the
    // same filter, which the base destroys afterwards.
    Unsubscribe(GetWidget().GetKeyDownEvents(GetFilter()));
}

CWidgetKeyUpEventsWrapper::CWidgetKeyUpEventsWrapper(GUI::IWidgetBase& widget,
                                                     const char* handledKeys)
    : CWidgetKeyEventsWrapper(widget, handledKeys)
{
    Subscribe(widget.GetKeyUpEvents(GetFilter()));
}

CWidgetKeyUpEventsWrapper::~CWidgetKeyUpEventsWrapper()
{
    // The same order matters here: leave the key-up provider while the filter still exists.
    Unsubscribe(GetWidget().GetKeyUpEvents(GetFilter()));
}

} // namespace Mirren::AppEngine
