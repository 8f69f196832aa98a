// What the dialogs' tests share: the GUI core tests' fresh headless desktop, whose dialogs and
// message boxes the test answers, an owner object over a window of its own, and the DPI context
// the thread had while the window system's dialog was open.
#pragma once

#include "tests/Mirren/GUI/GuiTestSupport.h"

#include "Mirren/GUI/Object.h"

#include "Platform/DialogProvider.h"
#include "Platform/Dpi.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Styles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI::Dialogs::Testing
{

// An object on screen that is nothing but its owner window: the dialogs ask for no more, and
// anything else stops the test program.
class CDialogOwner final : public IObject
{
public:
    explicit CDialogOwner(Platform::WindowHandle window) : window(window) {}

    Platform::WindowHandle GetOwnerWindowHandle() const override { return window; }

    bool IsEnabled() const override { Unused(); }
    Core::IEventProvider& GetEnabledChangedEvent() override { Unused(); }
    void SetEnabled(bool) override { Unused(); }
    Core::C2DSize GetSize() const override { Unused(); }
    Core::IEventProvider& GetSizeEvents() override { Unused(); }
    void SetSize(const Core::C2DSize&) override { Unused(); }
    void SetVisible(bool) override { Unused(); }
    bool IsVisible() const override { Unused(); }
    bool IsShown() const override { Unused(); }
    Core::IEventProvider& GetVisibilityEvents() override { Unused(); }
    void SetPosition(const Core::C2DPoint&) override { Unused(); }
    void MoveBy(const Core::C2DPoint&) override { Unused(); }
    Core::C2DPoint GetPosition() const override { Unused(); }
    void BringToFront() override { Unused(); }
    bool IsTranslucent() const override { Unused(); }
    void SetFocus(bool) override { Unused(); }
    bool HasFocus() const override { Unused(); }
    Core::IEventProvider& GetFocusEvents() override { Unused(); }
    void SetOpacity(float) override { Unused(); }
    float GetOpacity() const override { Unused(); }
    Core::IEventProvider& GetOpacityEvents() override { Unused(); }
    Core::TArgEventProvider<const IEvent&>& GetNativeEvents() override { Unused(); }

private:
    [[noreturn]] static void Unused() { std::abort(); }

    Platform::WindowHandle window;
};

class CDialogTest : public GUI::Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        ownerWindow = MakeWindow(Platform::Style::OverlappedWindow, Platform::kNoWindow, 10, 10,
            400, 300);
        ASSERT_NE(ownerWindow, Platform::kNoWindow);
        owner = std::make_unique<CDialogOwner>(ownerWindow);
        // A dialog the test did not expect is a failure, answered as a cancel.
        Platform::Headless::SetUnscriptedReporter(
            [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
        // The thread starts in a context that no dialog uses, to show the switch and its end.
        Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::SystemAware);
    }

    // Installs the responder; message boxes are recorded and answered with OK.
    void Respond(Platform::Headless::CDialogResponder responder)
    {
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
        {
            boxes.push_back(request);
            return 1;
        };
        Platform::Headless::SetDialogResponder(std::move(responder));
    }

    // Called by a responder while the window system's dialog is open.
    void NoteDialogContext() { dialogContext = Platform::GetThreadDpiAwarenessContext(); }

    Platform::WindowHandle ownerWindow = Platform::kNoWindow;
    std::unique_ptr<CDialogOwner> owner;
    std::vector<Platform::CMessageBoxRequest> boxes;
    Platform::DpiAwarenessContext dialogContext = 0;
};

} // namespace Mirren::GUI::Dialogs::Testing
