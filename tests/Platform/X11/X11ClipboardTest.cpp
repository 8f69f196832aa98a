// Unicode text between the system clipboard and other programs through the CLIPBOARD selection:
// a copy of ours pasted by another connection, and a copy of another program's pasted by us;
// an edit box's copy read by xclip and xclip's text pasted into an edit box, every target other
// programs ask for, texts too large for one request both ways; a paste of a picture changing
// nothing, our copy gone once another program took the clipboard, invalid UTF-8 mended at the
// border, and a format of the product's own (a preset) crossing to and from another process.
#include "X11TestSupport.h"

#include <X11/keysym.h>

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/ClipboardFormats.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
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

// The clipboard's Unicode text: UTF-8 up to its terminating zero, which must be inside the data.
std::string ReadClipboardText()
{
    const std::unique_ptr<Mirren::Core::IConstBuffer> buffer(
        Mirren::System::GetSystemClipboard()->GetData(Mirren::Win32::GetUnicodeTextFormatName()));
    if (buffer == nullptr)
        return "(none)";
    const auto* const bytes = static_cast<const char*>(buffer->GetData());
    const void* const end = std::memchr(bytes, 0, buffer->GetSize());
    if (end == nullptr)
        return "(no terminating zero)";
    return std::string(bytes, static_cast<const char*>(end) - bytes);
}

void PutClipboardText(const std::string& text)
{
    Mirren::System::IClipboard* const clipboard = Mirren::System::GetSystemClipboard();
    ASSERT_TRUE(clipboard->Clear());
    ASSERT_TRUE(clipboard->SetData(text.c_str(), static_cast<int>(text.size() + 1),
                                   Mirren::Win32::GetUnicodeTextFormatName()));
    // The selection is ours on the server before anybody asks who holds it.
    XSync(GetDisplay(), False);
}

bool IsXclipInstalled()
{
    return std::system("command -v xclip >/dev/null 2>&1") == 0;
}

// A program of the system run on the test's server: its standard input given and closed, its
// output gathered while the test's GUI thread goes on serving. Ended when destroyed.
class CProgram
{
public:
    CProgram(const std::vector<std::string>& arguments, const std::string& displayName,
             const std::string& input)
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0)
            return;
        if (pipe(out) != 0)
        {
            close(in[0]);
            close(in[1]);
            return;
        }
        pid = fork();
        if (pid == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            // Its chatter and complaints stay out of the test's output; the test judges what
            // it wrote.
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0)
                dup2(quiet, 2);
            setenv("DISPLAY", displayName.c_str(), 1);
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        output = out[0];
        // The program reads all of its input before it talks to the server.
        std::size_t written = 0;
        while (pid > 0 && written < input.size())
        {
            const ssize_t count = write(in[1], input.data() + written, input.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            written += static_cast<std::size_t>(count);
        }
        close(in[1]);
        fcntl(output, F_SETFL, fcntl(output, F_GETFL) | O_NONBLOCK);
    }
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    ~CProgram()
    {
        if (output >= 0)
            close(output);
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }

    // Takes what the program wrote; true once its output has ended.
    bool ReadReady()
    {
        char chunk[65536];
        while (output >= 0)
        {
            const ssize_t count = read(output, chunk, sizeof chunk);
            if (count > 0)
                written.append(chunk, static_cast<std::size_t>(count));
            else if (count == 0)
                return true;
            else
                return false;
        }
        return true;
    }

    std::string written;

private:
    pid_t pid = -1;
    int output = -1;
};

} // namespace X11ClipboardTestDetail

using namespace X11ClipboardTestDetail;

class X11ClipboardTest : public CX11Test
{
protected:
    // What xclip reads from the clipboard as the target; "(failed)" when it read nothing.
    std::string ReadWithXclip(const char* target = "UTF8_STRING")
    {
        CProgram xclip({"xclip", "-o", "-selection", "clipboard", "-t", target},
                       server->GetName(), "");
        if (!RunUntil([&] { return xclip.ReadReady(); }))
            return "(failed)";
        return xclip.written;
    }

    // Runs the GUI thread for that long, for what may come to happen.
    static void RunFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        RunUntil([end] { return std::chrono::steady_clock::now() >= end; });
    }

    // The selection's holder now; None when nobody holds it.
    Window GetClipboardOwner()
    {
        return XGetSelectionOwner(other, XInternAtom(other, "CLIPBOARD", False));
    }

    // An edit box in a window of its own, under the pointer and with our focus, so that the
    // keys of the server reach it.
    WindowHandle MakeFocusedEdit()
    {
        const WindowHandle top =
            MakeWindow(Style::Popup | Style::Visible, {100, 100, 400, 160}, kNoWindow);
        const WindowHandle edit =
            MakeWindow(Style::Child | Style::Visible, {10, 10, 290, 40}, top, kEditClass);
        const Window xid = GetXWindow(top);
        EXPECT_TRUE(RunUntil([&] { return IsViewableOnServer(other, xid); }));
        XTestFakeMotionEvent(other, DefaultScreen(other), 150, 130, CurrentTime);
        SyncOther();
        SetFocus(edit);
        return edit;
    }

    // Control with the key, through the server.
    void PressControlKey(KeySym keysym)
    {
        XTestFakeKeyEvent(other, XKeysymToKeycode(other, XK_Control_L), True, CurrentTime);
        PressKey(keysym);
        XTestFakeKeyEvent(other, XKeysymToKeycode(other, XK_Control_L), False, CurrentTime);
        SyncOther();
    }
};

TEST_F(X11ClipboardTest, TextGoesBothWaysThroughTheSelection)
{
    // Our copy, pasted by another program.
    PutClipboardText("Grüße ✓ 𝄞");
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
        EXPECT_EQ(ReadClipboardText(), "Ωmega 42");
        EXPECT_EQ(holder.served.load(), 1);
    }
}

// Ctrl+A, Ctrl+C in an edit box, then another program reads the clipboard.
TEST_F(X11ClipboardTest, AnEditBoxsCopyIsReadByAnotherProgram)
{
    if (!IsXclipInstalled())
        GTEST_SKIP() << "xclip is not installed (package xclip)";
    const WindowHandle edit = MakeFocusedEdit();
    for (const char* text : {"Stage Left", "Bühne 東京", "𝄞 clef"})
    {
        SCOPED_TRACE(text);
        SetWindowText(edit, text);
        PressControlKey(XK_a);
        PressControlKey(XK_c);
        ASSERT_TRUE(RunUntil([&] { return ReadClipboardText() == text; }))
            << "the box did not copy: " << ReadClipboardText();
        EXPECT_EQ(ReadWithXclip(), text);
    }
}

// Another program holds the clipboard; Ctrl+V in an edit box pastes its text.
TEST_F(X11ClipboardTest, AnotherProgramsTextIsPastedIntoAnEditBox)
{
    if (!IsXclipInstalled())
        GTEST_SKIP() << "xclip is not installed (package xclip)";
    const WindowHandle edit = MakeFocusedEdit();
    struct CCase
    {
        const char* offered;
        // The target the program offers it as.
        const char* target;
        const char* pasted;
    };
    for (const CCase& test : {CCase{"Pasted Name", "UTF8_STRING", "Pasted Name"},
                              CCase{"Bühne 東京", "UTF8_STRING", "Bühne 東京"},
                              // Only Latin-1, as an older program offers it.
                              CCase{"Gr\xFC\xDF" "e", "STRING", "Grüße"},
                              CCase{"first line\nsecond", "UTF8_STRING", "first line"}})
    {
        SCOPED_TRACE(test.pasted);
        PutClipboardText("ours");
        const Window ours = GetClipboardOwner();
        const CProgram xclip({"xclip", "-i", "-quiet", "-selection", "clipboard", "-t",
                              test.target},
                             server->GetName(), test.offered);
        ASSERT_TRUE(RunUntil([&] { return GetClipboardOwner() != ours; }))
            << "xclip did not take the clipboard";
        SetWindowText(edit, "");
        PressControlKey(XK_v);
        EXPECT_TRUE(RunUntil([&] { return GetWindowText(edit) == test.pasted; }))
            << "pasted: " << GetWindowText(edit);
    }
}

// Every target other programs ask for, each as the conventions type it; line ends as this
// desktop writes them.
TEST_F(X11ClipboardTest, EveryTargetGivesTheTextInItsEncoding)
{
    if (!IsXclipInstalled())
        GTEST_SKIP() << "xclip is not installed (package xclip)";
    struct CCase
    {
        const char* copied;
        const char* target;
        std::string read;
    };
    for (const CCase& test :
         {CCase{"Grüße ✓", "UTF8_STRING", "Grüße ✓"},
          CCase{"Grüße ✓", "text/plain;charset=utf-8", "Grüße ✓"},
          // Latin-1, with '?' for a character it lacks (one for a pair of UTF-16 units too).
          CCase{"Grüße ✓ 𝄞", "STRING", "Gr\xFC\xDF" "e ? ?"},
          // The holder's choice: Latin-1 where that holds the whole text, else UTF-8.
          CCase{"Grüße", "TEXT", "Gr\xFC\xDF" "e"},
          CCase{"東京", "TEXT", "東京"},
          CCase{"one\r\ntwo\r\n", "UTF8_STRING", "one\ntwo\n"},
          CCase{"x", "TARGETS",
                "TARGETS\nUTF8_STRING\ntext/plain;charset=utf-8\nSTRING\nTEXT\n"}})
    {
        SCOPED_TRACE(std::string(test.target) + " of " + test.copied);
        PutClipboardText(test.copied);
        EXPECT_EQ(ReadWithXclip(test.target), test.read);
    }
    // A target not offered is refused.
    PutClipboardText("x");
    EXPECT_EQ(ReadWithXclip("image/png"), "");
}

// Texts larger than one request go in pieces (INCR) both ways and arrive whole.
TEST_F(X11ClipboardTest, LargeTextsArriveWholeBothWays)
{
    if (!IsXclipInstalled())
        GTEST_SKIP() << "xclip is not installed (package xclip)";
    std::string line;
    for (int i = 0; i < 10; ++i)
        line += "Bühne 東京 ";
    std::string large;
    for (int i = 0; large.size() < 300'000; ++i)
        large += std::to_string(i) + " " + line + "\n";
    PutClipboardText(large);
    const std::string read = ReadWithXclip();
    EXPECT_EQ(read.size(), large.size());
    EXPECT_TRUE(read == large) << "our large text came out changed";

    // xclip hands over in pieces what exceeds its largest request (a megabyte or so).
    while (large.size() < 3'000'000)
    {
        // Whole characters: a text cut inside one would arrive mended.
        std::size_t cut = std::min<std::size_t>(500'000, large.size());
        while (cut < large.size() && (static_cast<unsigned char>(large[cut]) & 0xC0) == 0x80)
            --cut;
        large += large.substr(0, cut);
    }
    const Window ours = GetClipboardOwner();
    const CProgram xclip({"xclip", "-i", "-quiet", "-selection", "clipboard"}, server->GetName(),
                         large);
    ASSERT_TRUE(RunUntil([&] { return GetClipboardOwner() != ours; }))
        << "xclip did not take the clipboard";
    const std::string pasted = ReadClipboardText();
    EXPECT_EQ(pasted.size(), large.size());
    EXPECT_TRUE(pasted == large) << "the large text of another program came out changed";
}

// Another program offers only a picture: Ctrl+V leaves the selected name as it is.
TEST_F(X11ClipboardTest, APasteOfAPictureChangesNothing)
{
    if (!IsXclipInstalled())
        GTEST_SKIP() << "xclip is not installed (package xclip)";
    const WindowHandle edit = MakeFocusedEdit();
    PutClipboardText("ours");
    const Window ours = GetClipboardOwner();
    const CProgram xclip({"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", "image/png"},
                         server->GetName(), std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    ASSERT_TRUE(RunUntil([&] { return GetClipboardOwner() != ours; }))
        << "xclip did not take the clipboard";
    EXPECT_FALSE(Mirren::System::GetSystemClipboard()->HasFormat(
        Mirren::Win32::GetUnicodeTextFormatName()));
    SetWindowText(edit, "Stage Left");
    PressControlKey(XK_a);
    PressControlKey(XK_v);
    // The paste had its time to change the box.
    RunFor(300);
    EXPECT_EQ(GetWindowText(edit), "Stage Left");
}

// Once another program took the clipboard our copy is gone: Ctrl+V pastes its text while it
// runs, and nothing after it exited, never our older copy.
TEST_F(X11ClipboardTest, OurCopyGoesWhenAnotherProgramTakesTheClipboard)
{
    if (!IsXclipInstalled())
        GTEST_SKIP() << "xclip is not installed (package xclip)";
    const WindowHandle edit = MakeFocusedEdit();
    PutClipboardText("our old copy");
    const Window ours = GetClipboardOwner();
    {
        const CProgram xclip({"xclip", "-i", "-quiet", "-selection", "clipboard"},
                             server->GetName(), "newer");
        ASSERT_TRUE(RunUntil([&] { return GetClipboardOwner() != ours; }))
            << "xclip did not take the clipboard";
        SetWindowText(edit, "");
        PressControlKey(XK_v);
        EXPECT_TRUE(RunUntil([&] { return GetWindowText(edit) == "newer"; }))
            << "pasted: " << GetWindowText(edit);
    }
    // xclip has exited: nobody holds the clipboard.
    ASSERT_TRUE(RunUntil([&] { return GetClipboardOwner() == None; }));
    SetWindowText(edit, "kept");
    PressControlKey(XK_a);
    PressControlKey(XK_v);
    RunFor(300);
    EXPECT_EQ(GetWindowText(edit), "kept");
    EXPECT_EQ(ReadClipboardText(), "(none)");
}

// What another program calls UTF-8 and is not reaches no name raw: each byte that begins no
// valid sequence becomes U+FFFD.
TEST_F(X11ClipboardTest, InvalidUtf8FromAnotherProgramIsMendedAtTheBorder)
{
    if (!IsXclipInstalled())
        GTEST_SKIP() << "xclip is not installed (package xclip)";
    const WindowHandle edit = MakeFocusedEdit();
    struct CCase
    {
        std::string offered;
        std::string pasted;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    for (const CCase& test :
         {CCase{"Bad\xFFName", "Bad" + replacement + "Name"},
          // A sequence cut short, an overlong '/', an encoded surrogate.
          CCase{"a\xC3(b", "a" + replacement + "(b"},
          CCase{"x\xC0\xAFy", "x" + replacement + replacement + "y"},
          CCase{"\xED\xA0\x80z", replacement + "z"},
          CCase{"B\xC3\xBChne \xE6\x9D\xB1", "B\xC3\xBChne \xE6\x9D\xB1"}})
    {
        SCOPED_TRACE(test.pasted);
        PutClipboardText("ours");
        const Window ours = GetClipboardOwner();
        const CProgram xclip({"xclip", "-i", "-quiet", "-selection", "clipboard"},
                             server->GetName(), test.offered);
        ASSERT_TRUE(RunUntil([&] { return GetClipboardOwner() != ours; }))
            << "xclip did not take the clipboard";
        EXPECT_EQ(ReadClipboardText(), test.pasted);
        SetWindowText(edit, "");
        PressControlKey(XK_v);
        EXPECT_TRUE(RunUntil([&] { return GetWindowText(edit) == test.pasted; }))
            << "pasted: " << GetWindowText(edit);
    }
}

// A preset copied as PRESETS > Copy copies it (the object clipboard's format of the preset
// type, its XML with the terminating zero) is offered under a target of that name, read whole by
// another process; put back by another process under that target, it is pasted here.
TEST_F(X11ClipboardTest, APresetCopyCrossesToAndFromAnotherProcess)
{
    if (!IsXclipInstalled())
        GTEST_SKIP() << "xclip is not installed (package xclip)";
    const std::string format = "_HalvernAudio_-[]-Preset_HalvernAudio_VX Corvex_";
    const std::string preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ClipboardData>"
                               "<Data name=\"B\xC3\xBChne\" gain=\"-6.5\"/></ClipboardData>";
    const std::string payload(preset.c_str(), preset.size() + 1);
    Mirren::System::IClipboard* const clipboard = Mirren::System::GetSystemClipboard();
    ASSERT_TRUE(clipboard->Clear());
    ASSERT_TRUE(clipboard->SetData(payload.data(), static_cast<int>(payload.size()),
                                   format.c_str()));
    XSync(GetDisplay(), False);
    const std::string targets = ReadWithXclip("TARGETS");
    EXPECT_NE(targets.find(format + "\n"), std::string::npos) << targets;
    EXPECT_EQ(targets.find("UTF8_STRING"), std::string::npos) << "no text was copied";
    EXPECT_EQ(ReadWithXclip(format.c_str()), payload);

    // Another process of the product holds the preset now.
    ASSERT_TRUE(clipboard->Clear());
    XSync(GetDisplay(), False);
    const std::string other = preset + "<!-- from the other process -->";
    const std::string otherPayload(other.c_str(), other.size() + 1);
    const CProgram xclip({"xclip", "-i", "-quiet", "-selection", "clipboard", "-t",
                          format.c_str()},
                         server->GetName(), otherPayload);
    ASSERT_TRUE(RunUntil([&] { return GetClipboardOwner() != None; }))
        << "xclip did not take the clipboard";
    EXPECT_TRUE(clipboard->HasFormat(format.c_str()));
    // The object clipboard finds the preset among the formats, then reads it.
    std::vector<std::string> names;
    const std::unique_ptr<Mirren::Containers::IConstValueIterator<const char*>> formats(
        clipboard->GetFormats());
    ASSERT_NE(formats, nullptr);
    for (formats->First(); !formats->IsDone(); formats->Next())
        names.emplace_back(formats->GetCurrent());
    EXPECT_EQ(names, std::vector<std::string>{format});
    const std::unique_ptr<Mirren::Core::IConstBuffer> data(clipboard->GetData(format.c_str()));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data->GetData()), data->GetSize()),
              otherPayload);
}

} // namespace Platform::X11::Testing
