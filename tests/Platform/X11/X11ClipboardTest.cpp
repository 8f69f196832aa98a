// Unicode text between the system clipboard and other programs through the CLIPBOARD selection:
// a copy of ours pasted by another connection, and a copy of another program's pasted by us.
#include "X11TestSupport.h"

#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/ClipboardFormats.h"

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace Platform::X11::Testing
{

namespace X11ClipboardTestDetail
{

// Reads a UTF-8 property the selection's holder delivered.
std::string TakeTextProperty(Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    return text;
}

// Another program holding the selection with its text, on a connection and thread of its own,
// until destroyed.
class CSelectionHolder
{
public:
    CSelectionHolder(const std::string& displayName, std::string text)
    {
        std::promise<Window> owned;
        std::future<Window> ownedFuture = owned.get_future();
        thread = std::thread(
            [this, displayName, text, &owned]
            {
                Display* const display = XOpenDisplay(displayName.c_str());
                Corvex::Testing::TolerateXErrors(display);
                const Window window =
                    XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
                const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
                const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
                XSetSelectionOwner(display, clipboard, window, CurrentTime);
                XSync(display, False);
                owned.set_value(window);
                while (!isStopping.load())
                {
                    pollfd polled{ConnectionNumber(display), POLLIN, 0};
                    poll(&polled, 1, 50);
                    while (XPending(display) > 0)
                    {
                        XEvent event;
                        XNextEvent(display, &event);
                        if (event.type != SelectionRequest)
                            continue;
                        const XSelectionRequestEvent& request = event.xselectionrequest;
                        XEvent answer{};
                        answer.xselection.type = SelectionNotify;
                        answer.xselection.requestor = request.requestor;
                        answer.xselection.selection = request.selection;
                        answer.xselection.target = request.target;
                        answer.xselection.property = None;
                        if (request.target == utf8)
                        {
                            XChangeProperty(display, request.requestor, request.property, utf8, 8,
                                            PropModeReplace,
                                            reinterpret_cast<const unsigned char*>(text.data()),
                                            static_cast<int>(text.size()));
                            answer.xselection.property = request.property;
                            ++served;
                        }
                        XSendEvent(display, request.requestor, False, NoEventMask, &answer);
                        XFlush(display);
                    }
                }
                XDestroyWindow(display, window);
                XSync(display, False);
                Corvex::Testing::ForgetXErrors(display);
                XCloseDisplay(display);
            });
        window = ownedFuture.get();
    }

    ~CSelectionHolder()
    {
        isStopping.store(true);
        thread.join();
    }

    Window window = 0;
    std::atomic<int> served{0};

private:
    std::atomic<bool> isStopping{false};
    std::thread thread;
};

std::u16string ReadClipboardText()
{
    const std::unique_ptr<Mirren::Core::IConstBuffer> buffer(
        Mirren::System::GetSystemClipboard()->GetData(Mirren::Win32::GetUnicodeTextFormatName()));
    if (buffer == nullptr)
        return u"(none)";
    std::u16string text(static_cast<const char16_t*>(buffer->GetData()), buffer->GetSize() / 2);
    while (!text.empty() && text.back() == 0)
        text.pop_back();
    return text;
}

} // namespace X11ClipboardTestDetail

using namespace X11ClipboardTestDetail;

class X11ClipboardTest : public CX11Test
{
};

TEST_F(X11ClipboardTest, TextGoesBothWaysThroughTheSelection)
{
    // Our copy, pasted by another program.
    const std::u16string copied = u"Grüße ✓ 𝄞";
    ASSERT_TRUE(Mirren::System::GetSystemClipboard()->SetData(
        copied.c_str(), static_cast<int>((copied.size() + 1) * 2),
        Mirren::Win32::GetUnicodeTextFormatName()));
    const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(other, "UTF8_STRING", False);
    const Atom property = XInternAtom(other, "TEST_PASTE", False);
    const Window requestor =
        XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    XSync(GetDisplay(), False);
    ASSERT_NE(XGetSelectionOwner(other, clipboard), None);
    XConvertSelection(other, clipboard, utf8, property, requestor, CurrentTime);
    XSync(other, False);
    XEvent answer{};
    ASSERT_TRUE(RunUntil(
        [&] { return XCheckTypedWindowEvent(other, requestor, SelectionNotify, &answer) != 0; }));
    ASSERT_EQ(answer.xselection.property, property);
    EXPECT_EQ(TakeTextProperty(other, requestor, property), "Grüße ✓ 𝄞");
    XDestroyWindow(other, requestor);

    // Another program's copy, pasted by us: the clipboard asks the holder.
    {
        const CSelectionHolder holder(server->GetName(), "Ωmega 42");
        EXPECT_TRUE(Mirren::System::GetSystemClipboard()->HasFormat(
            Mirren::Win32::GetUnicodeTextFormatName()));
        EXPECT_EQ(ReadClipboardText(), u"Ωmega 42");
        EXPECT_EQ(holder.served.load(), 1);
    }
}

} // namespace Platform::X11::Testing
