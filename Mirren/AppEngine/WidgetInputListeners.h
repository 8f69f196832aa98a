// The small objects that follow a widget's input events for the skin: where the mouse is over it,
// which buttons are down, wheel steps, double clicks and the keys pressed and released with their
// characters. Each keeps the last state and fires events of its own, which the exposed values of
// the widget read and report. The skin model owns them; they hold the widget by plain pointer and
// stay subscribed to its events while they live, so the model goes before the widget. GUI thread
// only.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Keys.h"

#include <memory>

namespace Mirren::GUI
{
class IWidgetBase;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

// The key names of the exposed key values, item k naming the virtual key k.
inline constexpr const char* kExposedKeyNames =
    "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;ArrowRight;"
    "PgUp;PgDn;Insert;Delete;Backspace;F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;F12;F13;F14;F15;F16;"
    "F17;F18;F19;F20;unknown";

// The name by which a skin's handled keys list the event's key: its item of kExposedKeyNames,
// the typed character itself for a character key, and the empty text for an unknown key or one
// outside the list.
[[nodiscard]] Core::CCharString GetKeyName(const GUI::IKeyEvent& event);

// The last mouse position over the widget, in widget pixels (initially (0, 0)).
class CWidgetMousePositionWrapper
{
public:
    // scale: the skin scale factor of the widget's element; a negative one counts as 1.
    CWidgetMousePositionWrapper(GUI::IWidgetBase& widget, double scale);
    CWidgetMousePositionWrapper(const CWidgetMousePositionWrapper&) = delete;
    CWidgetMousePositionWrapper& operator=(const CWidgetMousePositionWrapper&) = delete;
    virtual ~CWidgetMousePositionWrapper();

    // The position in skin units: pixels divided by the scale.
    [[nodiscard]] double GetMouseX() const;
    [[nodiscard]] double GetMouseY() const;
    // The position on the screen, in pixels: the widget's top-left corner on the screen, as it
    // stands at the call, plus the position.
    [[nodiscard]] double GetMouseScreenX() const;
    [[nodiscard]] double GetMouseScreenY() const;
    // Fired when a move changes x (y).
    [[nodiscard]] Core::IEventProvider& GetXChangedEvent() { return xChanged; }
    [[nodiscard]] Core::IEventProvider& GetYChangedEvent() { return yChanged; }

private:
    void OnMouseMove(const Core::C2DPoint& point);
    [[nodiscard]] Core::C2DPoint GetWidgetScreenCorner() const;

    Core::CEventProvider xChanged;
    Core::CEventProvider yChanged;
    double scale;
    Core::TArgCommand<CWidgetMousePositionWrapper, const Core::C2DPoint&> moveCommand;
    Core::C2DPoint position;
    GUI::IWidgetBase* widget;
};

// The mouse buttons down over the widget: bit 0 left, bit 1 right, bit 2 middle.
class CWidgetMouseButtonsState
{
public:
    explicit CWidgetMouseButtonsState(GUI::IWidgetBase& widget);
    CWidgetMouseButtonsState(const CWidgetMouseButtonsState&) = delete;
    CWidgetMouseButtonsState& operator=(const CWidgetMouseButtonsState&) = delete;
    virtual ~CWidgetMouseButtonsState();

    [[nodiscard]] double GetButtons() const { return buttons; }
    [[nodiscard]] Core::IEventProvider& GetButtonsChangedEvent() { return buttonsChanged; }

private:
    void OnMouseButton(const GUI::IMouseEvent& event);
    // The mouse leaving the widget without holding the capture lets go of every button.
    void OnMouseOverChanged();
    void ChangeButtons(int newButtons);

    Core::CEventProvider buttonsChanged;
    Core::TArgCommand<CWidgetMouseButtonsState, const GUI::IMouseEvent&> buttonCommand;
    Core::TCommand<CWidgetMouseButtonsState> mouseOverCommand;
    GUI::IWidgetBase* widget;
    int buttons = 0;
};

// One up event per wheel step away from the user, one down event per step towards the user.
class CWidgetMouseWheelEventsWrapper
{
public:
    explicit CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase& widget);
    CWidgetMouseWheelEventsWrapper(const CWidgetMouseWheelEventsWrapper&) = delete;
    CWidgetMouseWheelEventsWrapper& operator=(const CWidgetMouseWheelEventsWrapper&) = delete;
    virtual ~CWidgetMouseWheelEventsWrapper();

    [[nodiscard]] Core::IEventProvider& GetWheelUpEvent() { return wheelUp; }
    [[nodiscard]] Core::IEventProvider& GetWheelDownEvent() { return wheelDown; }

private:
    void OnWheel(const GUI::IMouseWheelEvent& event);

    Core::CEventProvider wheelUp;
    Core::CEventProvider wheelDown;
    Core::TArgCommand<CWidgetMouseWheelEventsWrapper, const GUI::IMouseWheelEvent&> wheelCommand;
    GUI::IWidgetBase* widget;
};

// Fired once per double click on the widget.
class CWidgetMouseDoubleClickEventWrapper
{
public:
    explicit CWidgetMouseDoubleClickEventWrapper(GUI::IWidgetBase& widget);
    CWidgetMouseDoubleClickEventWrapper(const CWidgetMouseDoubleClickEventWrapper&) = delete;
    CWidgetMouseDoubleClickEventWrapper&
    operator=(const CWidgetMouseDoubleClickEventWrapper&) = delete;
    virtual ~CWidgetMouseDoubleClickEventWrapper();

    [[nodiscard]] Core::IEventProvider& GetDoubleClickEvent() { return doubleClicked; }

private:
    void OnDoubleClick(const GUI::IMouseEvent& event);

    Core::CEventProvider doubleClicked;
    Core::TArgCommand<CWidgetMouseDoubleClickEventWrapper, const GUI::IMouseEvent&>
        doubleClickCommand;
    GUI::IWidgetBase* widget;
};

// The last key event of the widget that the key filter accepted: its virtual key (initially 38,
// unknown) and, for a character key, its characters (else empty). The key-down and key-up forms
// below choose the widget's event.
class CWidgetKeyEventsWrapper
{
public:
    // Accepts a key whose name is one whole item of a ";"-separated list, compared
    // case-sensitively, or every key for the text "all". A key's name is its name in
    // kExposedKeyNames, except a character key's, which is its character; an unknown key has
    // none. An empty text accepts nothing.
    class CKeysFilter final : public GUI::IKeyEventFilter
    {
    public:
        explicit CKeysFilter(const char* handledKeys);
        [[nodiscard]] bool Accept(const GUI::IKeyEvent& event) override;

    private:
        Core::CCharString handledKeys;
    };

    CWidgetKeyEventsWrapper(const CWidgetKeyEventsWrapper&) = delete;
    CWidgetKeyEventsWrapper& operator=(const CWidgetKeyEventsWrapper&) = delete;
    virtual ~CWidgetKeyEventsWrapper() = default;

    [[nodiscard]] GUI::Keys::EVirtualKey GetKey() const { return key; }
    // Points into the listener; valid until the next key event.
    [[nodiscard]] const char* GetCharacters() const { return characters.c_str(); }
    // Fired once per repetition of each accepted key event.
    [[nodiscard]] Core::IEventProvider& GetKeyEvent() { return keyEvent; }
    [[nodiscard]] Core::IEventProvider& GetKeyChangedEvent() { return keyChanged; }
    [[nodiscard]] Core::IEventProvider& GetCharactersChangedEvent() { return charactersChanged; }

protected:
    // handledKeys: the element's "handled_keys" text (null as empty); "all" makes no filter.
    CWidgetKeyEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys);

    // Subscribes to (or leaves) provider with the key command; null does nothing.
    void Subscribe(Core::TIArgEventProvider<const GUI::IKeyEvent&>* provider);
    void Unsubscribe(Core::TIArgEventProvider<const GUI::IKeyEvent&>* provider);
    [[nodiscard]] GUI::IWidgetBase& GetWidget() const { return *widget; }
    // Null for every key.
    [[nodiscard]] GUI::IKeyEventFilter* GetFilter() const { return filter.get(); }

private:
    void OnKey(const GUI::IKeyEvent& event);

    Core::CEventProvider keyEvent;
    Core::CEventProvider keyChanged;
    Core::CEventProvider charactersChanged;
    Core::TArgCommand<CWidgetKeyEventsWrapper, const GUI::IKeyEvent&> keyCommand;
    Core::CCharString characters;
    GUI::Keys::EVirtualKey key = GUI::Keys::kOther;
    GUI::IWidgetBase* widget;
    std::unique_ptr<CKeysFilter> filter;
};

// Follows the widget's key presses.
class CWidgetKeyDownEventsWrapper final : public CWidgetKeyEventsWrapper
{
public:
    CWidgetKeyDownEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys);
    ~CWidgetKeyDownEventsWrapper() override;
};

// Follows the widget's key releases.
class CWidgetKeyUpEventsWrapper final : public CWidgetKeyEventsWrapper
{
public:
    CWidgetKeyUpEventsWrapper(GUI::IWidgetBase& widget, const char* handledKeys);
    ~CWidgetKeyUpEventsWrapper() override;
};

} // namespace Mirren::AppEngine
