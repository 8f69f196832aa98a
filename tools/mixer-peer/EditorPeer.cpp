// The product's plug-in with its editor on the headless desktop, operated as a user operates it.
#include "tools/mixer-peer/EditorPeer.h"

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "tools/mixer-peer/BoundWidgets.h"

#include <cairo.h>

#include <algorithm>
#include <iomanip>
#include <memory>
#include <sstream>
#include <utility>

namespace Corvex::MixerPeer
{
namespace
{
namespace Headless = Platform::Headless;
using ConstParam = Mirren::AppEngine::ISkinModel::ConstParam;
using ConstString = Mirren::AppEngine::ISkinModel::ConstString;

constexpr const char* kHostClassName = "::_Corvex_MixerPeerEditorHost_";

// Lets a unique_ptr own a cairo surface. The deleter runs only for a pointer that is not null, and
// it drops the one reference the owner held.
struct CSurfaceRelease
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// A borderless window at the screen's corner that the editor opens in, as a host's editor
// window, sized to the editor once it is open; destroyed by the caller.
Platform::WindowHandle MakeHostWindow()
{
    Platform::CWindowClass holder;
    holder.procedure = &Platform::DefWindowProc;
    holder.module = Platform::GetThisModule();
    holder.name = kHostClassName;
    // The result is discarded on purpose, so a call that finds the name already registered by an
    // earlier peer still goes on to create its window.
    static_cast<void>(Platform::RegisterClass(holder));
    return Platform::CreateWindowEx(0, holder.name, "VX Corvex",
                                    Platform::Style::Popup | Platform::Style::Visible, 0, 0, 1, 1,
                                    Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
}

// A key held or let go, as the GUI thread's message loop takes it.
void HoldKey(unsigned virtualKey, bool isDown)
{
    Headless::Key(virtualKey, Platform::MapVirtualKeyToScanCode(virtualKey), isDown);
    // Served after every change, so the press or release is handled before the next one is queued.
    ServeDesktop();
}

// The modifiers go down before the key and come up after it in reverse order, so the key is
// pressed and released while they are held. With both set the sequence is Control down, Shift
// down, key down, key up, Shift up, Control up. A modifier left down would alter the steps that
// follow.
void PressKey(const CKeyPress& press)
{
    if (press.withControl)
        HoldKey(Platform::Vk::Control, true);
    if (press.withShift)
        HoldKey(Platform::Vk::Shift, true);
    HoldKey(press.virtualKey, true);
    HoldKey(press.virtualKey, false);
    if (press.withShift)
        HoldKey(Platform::Vk::Shift, false);
    if (press.withControl)
        HoldKey(Platform::Vk::Control, false);
}

// Left clicks at the screen point, each press and release taken by the GUI thread; the clock
// stands still between them, so that two make a double click.
void ClickAt(int x, int y, int clicks)
{
    Headless::MouseMove(x, y);
    // The move is handled on its own, so the pointer has already arrived when the first button
    // press comes.
    ServeDesktop();
    for (int click = 0; click < clicks; ++click)
    {
        Headless::MouseButton(Headless::EMouseButton::Left, true);
        ServeDesktop();
        Headless::MouseButton(Headless::EMouseButton::Left, false);
        ServeDesktop();
    }
}
} // namespace

// Drains the message queue without blocking, including messages that handlers post while it runs,
// then pumps the headless desktop once. Input and window changes made by this peer take effect
// through this call, so it follows each of them. It has to run on the thread that owns the
// windows.
void ServeDesktop()
{
    Platform::CMessage message;
    while (Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove))
    {
        Platform::TranslateMessage(message);
        Platform::DispatchMessage(message);
    }
    Headless::Pump();
}

CEditorPeer::CEditorPeer(std::vector<std::string> ids) : shownIds(std::move(ids)) {}

// The editor is closed while the window it opened in still exists, then that window is destroyed,
// and the plug-in is stopped last. The checks are needed because Open can return early, before
// either of them is set.
CEditorPeer::~CEditorPeer()
{
    if (pluginEditor != nullptr)
        pluginEditor->Close();
    if (hostWindow != Platform::kNoWindow)
        Platform::DestroyWindow(hostWindow);
    Stop();
}

// Brings the peer up in a fixed order: plug-in created and started, editor objects fetched, host
// window made, editor opened in it, window resized. Each failure after the start prints its reason
// and returns false, and the destructor cleans up what was reached. Click, WritePicture and
// ReadShown use the pointers set here, so they need a successful Open first.
bool CEditorPeer::Open(int blockSize, double sampleRate, std::ostream& errors)
{
    if (!Create(errors) || !Start(blockSize, sampleRate, errors))
        return false;
    pluginEditor = GetPlugin().GetEditor();
    editor = GetPlugin().GetInternals().GetGUI();
    // The cast of a null editor is null as well, so the check below covers both a missing GUI and
    // one that is not built on a skin.
    auto* const skinEditor = dynamic_cast<Mirren::Audio::Plugin::CAudioPluginSkinGUI*>(editor);
    if (pluginEditor == nullptr || skinEditor == nullptr)
    {
        errors << "the plug-in has no skin editor: is the default skin in the program's data"
                  " folder?\n";
        return false;
    }
    skin = &skinEditor->GetGUISkinWidget();
    hostWindow = MakeHostWindow();
    const bool isOpen = pluginEditor->Open(hostWindow);
    ServeDesktop();
    if (!isOpen || editor->GetNativeHandle() == Platform::kNoWindow)
    {
        errors << "the editor did not open\n";
        return false;
    }
    // The size is known only once the editor is open, so the host window starts at 1 by 1 and is
    // fitted here. The resize is then served before the first step can click anywhere.
    const Mirren::Core::C2DSize size = pluginEditor->GetSize();
    Platform::MoveWindow(hostWindow, 0, 0, size.width, size.height);
    ServeDesktop();
    return true;
}

// The report is gathered in its own stream and written as one piece, which also keeps the number
// format away from out. A time of 2.54 prints as "ui 2.5 s: ". Clicks and pictures can fail;
// typing and key steps always count as done.
bool CEditorPeer::RunStep(const CUIStep& step, double seconds, std::ostream& out)
{
    std::ostringstream line;
    line << std::fixed << std::setprecision(1) << "ui " << seconds << " s: ";
    bool isDone = true;
    switch (step.action)
    {
    case EUIAction::kClick:
        isDone = Click(step.argument, 1, line);
        break;
    case EUIAction::kDoubleClick:
        isDone = Click(step.argument, 2, line);
        break;
    case EUIAction::kType:
        line << "type \"" << step.argument << "\"";
        Headless::TypeText(step.argument.c_str());
        break;
    case EUIAction::kKey:
        line << "key " << step.argument;
        // The script's steps were read with the key checked.
        PressKey(*ParseKeyPress(step.argument));
        break;
    case EUIAction::kPicture:
        isDone = WritePicture(step.argument, line);
        break;
    }
    // Whatever the action left in the queue is handled before the line is printed, so the next
    // step or reading meets its effects.
    ServeDesktop();
    out << line.str() << "\n" << std::flush;
    return isDone;
}

bool CEditorPeer::Click(const std::string& target, int clicks, std::ostream& line)
{
    line << (clicks == 1 ? "click " : "double-click ") << target;
    Platform::CPoint point;
    // The point form is tried first, so a target that parses as a point is never looked up as an
    // id.
    if (const std::optional<CSkinPoint> skinPoint = ParseSkinPoint(target))
    {
        // The point is relative to the editor's window, while the mouse is moved in screen
        // coordinates, so it is converted in place.
        point = {skinPoint->x, skinPoint->y};
        Platform::ClientToScreen(editor->GetNativeHandle(), point);
    }
    else
    {
        // Looked up afresh for each click, because an earlier step may have moved the controls or
        // switched the page.
        const std::vector<CBoundWidget> bound =
            FindBoundWidgets(*skin, editor->GetNativeHandle(), target);
        // When several widgets are bound to the object, the first one shown in the order of the
        // window tree is clicked.
        const auto shown = std::find_if(bound.begin(), bound.end(),
                                        [](const CBoundWidget& widget) { return widget.isShown; });
        // Here no bound widget is shown, so the size of the list is the number of hidden ones. A
        // count of 0 means that nothing in the editor is bound to the target.
        if (shown == bound.end())
        {
            line << ": no shown widget of the editor is bound to it (" << bound.size()
                 << " hidden)";
            return false;
        }
        // The centre of the widget: edges at 100 and 140 give 120.
        point = {(shown->rectangle.left + shown->rectangle.right) / 2,
                 (shown->rectangle.top + shown->rectangle.bottom) / 2};
    }
    line << " at (" << point.x << ", " << point.y << ")";
    ClickAt(point.x, point.y, clicks);

    return true;
}

bool CEditorPeer::WritePicture(const std::string& path, std::ostream& line)
{
    line << "picture " << path;
    const std::unique_ptr<cairo_surface_t, CSurfaceRelease> picture(
        Headless::Capture(editor->GetNativeHandle()));
    // A failed capture and a failed write are reported alike, and the surface is released on
    // either path.
    if (picture == nullptr || !Headless::WritePng(picture.get(), path.c_str()))
    {
        line << ": not written";
        return false;
    }
    return true;
}

// Builds one line from the skin model, with the ids in the order given to the constructor. A
// parameter "gain" at 0.5 with the text "-6 dB" reads: editor shows, gain 0.500 "-6 dB". A string
// shows only its text, and an id that names neither reads n/a.
std::string CEditorPeer::ReadShown() const
{
    const auto& objects = skin->GetSkinData().GetSkinModel()->GetObjects();
    std::ostringstream text;
    text << "editor shows";
    for (const std::string& id : shownIds)
    {
        text << ", " << id << " ";
        // The value texts are new arrays, never null, released here.
        if (const ConstParam* const param = objects.GetTypedObject<ConstParam>(id.c_str(), false))
        {
            const std::unique_ptr<const char[]> shownText(param->GetValueAsText());
            text << std::fixed << std::setprecision(3) << param->GetValue() << " \""
                 << shownText.get() << "\"";
        }
        else if (const ConstString* const string =
                     objects.GetTypedObject<ConstString>(id.c_str(), false))
        {
            const std::unique_ptr<const char[]> shownText(string->GetValueAsText());
            text << "\"" << shownText.get() << "\"";
        }
        else
            text << "n/a";
    }
    return text.str();
}

void CEditorPeer::RefreshShown()
{
    // The model is read before the lock is taken, so a thread that prints waits only for the swap.
    // The old text ends up in read, which is declared before the lock and therefore freed after it
    // is released.
    std::string read = ReadShown();
    const std::lock_guard lock(shownLock);
    shown.swap(read);
}

// Prints the text stored by the last RefreshShown and does not touch the skin, so a thread other
// than the GUI thread can call it. The lock keeps the text from being swapped while it is written.
void CEditorPeer::PrintReadings(std::ostream& out)
{
    const std::lock_guard lock(shownLock);
    out << shown;
}

} // namespace Corvex::MixerPeer
