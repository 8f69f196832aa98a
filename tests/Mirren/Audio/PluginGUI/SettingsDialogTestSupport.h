// What the settings dialog's and pages' tests share: a fresh headless desktop with an owner
// window and the test fonts, the values an opener lends the dialog (a last message, a skin file,
// parameters with their controller settings and the optional flags), and ways to find, read and
// drive the controls of the page on show.
#pragma once

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/PluginGUI/PluginSettingsDialog.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureText.h"
#include "tests/Support/ModalLoopSteps.h"
#include "tests/Support/TestFonts.h"
#include "tests/Support/TestMIDICCSetting.h"

#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/GdiFlags.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
// After the window system's headers, whose names it uses.
#include "tests/Support/TranslatedKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin::Testing
{

using Platform::WindowHandle;

// The controller settings of a page, each a plain test setting.
class CSettingsTestVector final : public Containers::IVector<IMIDICCSetting>
{
public:
    explicit CSettingsTestVector(int count)
    {
        for (int i = 0; i < count; ++i)
            items.push_back(std::make_unique<Corvex::Testing::CTestMIDICCSetting>());
    }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(items.size()); }
    [[nodiscard]] const IMIDICCSetting& GetAt(int index) const override { return *items[index]; }
    [[nodiscard]] IMIDICCSetting& GetAt(int index) override { return *items[index]; }
    [[nodiscard]] Corvex::Testing::CTestMIDICCSetting& operator[](int index) { return *items[index]; }

    // How many changes the settings announced, all together.
    [[nodiscard]] int CountNotifications() const
    {
        int total = 0;
        for (const auto& item : items)
            total += item->notifications;
        return total;
    }

private:
    std::vector<std::unique_ptr<Corvex::Testing::CTestMIDICCSetting>> items;
};

// Which values an opener gives: the global form has a refresh rate and no use-global values,
// the preset form the use-global values and no refresh rate.
struct CSettingsDialogShape
{
    int inputCount = 3;
    int outputCount = 2;
    int inputParamCount = 3;
    int outputParamCount = 2;
    bool hasRefreshRate = false;
    bool hasUseGlobal = true;
    bool hasSendMIDI = true;
    bool skinChoice = true;
};

// The eleven values an opener lends the dialog; the parameters are named "In 1"..., "Out 1"...,
// range -60 to 12 dB.
class CSettingsDialogValues
{
public:
    explicit CSettingsDialogValues(const CSettingsDialogShape& shape)
        : inputSettings(shape.inputCount), outputSettings(shape.outputCount)
    {
        MakeParams("In ", shape.inputParamCount, inputParamObjects, inputParams);
        MakeParams("Out ", shape.outputParamCount, outputParamObjects, outputParams);
        if (shape.hasRefreshRate)
            refreshRate.emplace(20.0);
        if (shape.hasUseGlobal)
        {
            useGlobalSkin.emplace(false);
            useGlobalInput.emplace(false);
            useGlobalOutput.emplace(false);
        }
        if (shape.hasSendMIDI)
            sendMIDI.emplace(false);
    }

    // A new dialog over the values.
    [[nodiscard]] std::unique_ptr<CPluginSettingsDialog> MakeDialog(bool skinChoice)
    {
        auto dialog = std::make_unique<CPluginSettingsDialog>(&message, skinFile, inputParams,
            inputSettings, outputParams, outputSettings, Pointer(refreshRate),
            Pointer(useGlobalSkin), Pointer(useGlobalInput), Pointer(useGlobalOutput),
            Pointer(sendMIDI));
        dialog->SetSkinChoiceEnabled(skinChoice);
        return dialog;
    }

    CMIDICCMessage message;
    DataModel::CCaptureText skinFile{"/skins/Blue.xml"};
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> inputParamObjects;
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> outputParamObjects;
    CMIDICCPaneParams inputParams;
    CMIDICCPaneParams outputParams;
    CSettingsTestVector inputSettings;
    CSettingsTestVector outputSettings;
    std::optional<DataModel::CSettingNumberValue> refreshRate;
    std::optional<DataModel::CSettingSwitchValue> useGlobalSkin;
    std::optional<DataModel::CSettingSwitchValue> useGlobalInput;
    std::optional<DataModel::CSettingSwitchValue> useGlobalOutput;
    std::optional<DataModel::CSettingSwitchValue> sendMIDI;

private:
    template<typename T>
    static T* Pointer(std::optional<T>& value)
    {
        return value.has_value() ? &*value : nullptr;
    }

    static void MakeParams(const char* prefix, int count,
        std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>>& objects,
        CMIDICCPaneParams& list)
    {
        for (int i = 0; i < count; ++i)
        {
            auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
            DataModel::Objects::CParamInfo& info = param->GetWritableInfo();
            info.SetName((prefix + std::to_string(i + 1)).c_str());
            info.SetUnit("dB");
            info.SetMin(-60.0);
            info.SetMax(12.0);
            list.push_back(param.get());
            objects.push_back(std::move(param));
        }
    }
};

// Every window below parent, depth first in the window system's order.
inline void CollectSettingsWindows(WindowHandle parent, std::vector<WindowHandle>& found)
{
    for (WindowHandle child = Platform::GetWindow(parent, Platform::Gw::Child);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndNext))
    {
        found.push_back(child);
        CollectSettingsWindows(child, found);
    }
}

// The first window below parent of that class and, when given, that text.
inline WindowHandle FindSettingsWindow(WindowHandle parent, const char* className,
    const char* text = nullptr)
{
    std::vector<WindowHandle> all;
    CollectSettingsWindows(parent, all);
    for (WindowHandle window : all)
    {
        if (Platform::GetClassName(window) == className &&
            (text == nullptr || Platform::GetWindowText(window) == text))
            return window;
    }
    return Platform::kNoWindow;
}

inline Platform::CRect SettingsScreenRect(WindowHandle window)
{
    Platform::CRect rect;
    Platform::GetWindowRect(window, rect);
    return rect;
}

// The controls (buttons, edit boxes, drop-down lists) of the page on show, in rows from top to
// bottom, each row from left to right; controls whose tops are within 8 pixels share a row.
inline std::vector<std::vector<WindowHandle>> SettingsControlRows(WindowHandle dialog)
{
    const WindowHandle tabs = FindSettingsWindow(dialog, Platform::kTabControlClass);
    std::vector<WindowHandle> all;
    CollectSettingsWindows(tabs, all);
    std::vector<WindowHandle> controls;
    for (WindowHandle window : all)
    {
        const std::string className = Platform::GetClassName(window);
        if (Platform::IsWindowVisible(window) &&
            (className == Platform::kButtonClass || className == Platform::kEditClass ||
                className == Platform::kComboBoxClass))
            controls.push_back(window);
    }
    std::sort(controls.begin(), controls.end(), [](WindowHandle a, WindowHandle b)
        {
            const Platform::CRect ra = SettingsScreenRect(a);
            const Platform::CRect rb = SettingsScreenRect(b);
            return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
        });
    std::vector<std::vector<WindowHandle>> rows;
    int rowTop = 0;
    for (WindowHandle control : controls)
    {
        const Platform::CRect rect = SettingsScreenRect(control);
        if (rows.empty() || rect.top > rowTop + 8)
        {
            rows.emplace_back();
            rowTop = rect.top;
        }
        rows.back().push_back(control);
    }
    for (auto& row : rows)
        std::sort(row.begin(), row.end(), [](WindowHandle a, WindowHandle b)
            { return SettingsScreenRect(a).left < SettingsScreenRect(b).left; });
    return rows;
}

// What the page on show is, told by its controls: "General" has no drop-down list; on a Control
// page the all-parameters channel (the edit box beside the first drop-down list) starts at "0"
// on "Control Input" and at "1" on "Control Output".
inline std::string SettingsPageOnShow(WindowHandle dialog)
{
    for (const std::vector<WindowHandle>& row : SettingsControlRows(dialog))
    {
        for (std::size_t i = 0; i < row.size(); ++i)
        {
            if (Platform::GetClassName(row[i]) != Platform::kComboBoxClass)
                continue;
            if (i == 0 || Platform::GetClassName(row[i - 1]) != Platform::kEditClass)
                return "?";
            const std::string channel = Platform::Headless::GetControlSnapshot(row[i - 1]).text;
            return channel == "0" ? "Control Input" : channel == "1" ? "Control Output" : "?";
        }
    }
    return "General";
}

// The pages of the tabs in tab order, each shown in turn; the selection is put back.
inline std::vector<std::string> SettingsTabPages(CPluginSettingsDialog& dialog)
{
    GUI::Widgets::CTabWidget& tabs = dialog.GetTabWidget();
    const int selected = tabs.GetSelectedTab();
    std::vector<std::string> pages;
    for (int i = 0; i < tabs.GetTabCount(); ++i)
    {
        tabs.SelectTab(i);
        Platform::Headless::Pump();
        pages.push_back(SettingsPageOnShow(dialog.GetNativeHandle()));
    }
    tabs.SelectTab(selected);
    Platform::Headless::Pump();
    return pages;
}

// Clicks the middle of tab index as the user does: each tab is its title's width (in the
// control's font) with a padding of 6 on each side, from x = 2.
inline void ClickSettingsTab(CPluginSettingsDialog& dialog, const std::vector<const char*>& titles,
    int index)
{
    const WindowHandle control = dialog.GetTabWidget().GetNativeHandle();
    const Platform::DcHandle dc = Platform::GetDC(control);
    const auto font = static_cast<Platform::GdiHandle>(
        Platform::SendMessage(control, Platform::Msg::GetFont, 0, 0));
    const Platform::GdiHandle former = Platform::SelectObject(dc, font);
    int left = 2;
    int width = 0;
    for (int i = 0; i <= index; ++i)
    {
        Platform::CRect rect{0, 0, 0, 0};
        Platform::DrawText(dc, titles[i], -1, rect,
            Platform::Dt::SingleLine | Platform::Dt::CalcRect);
        if (i < index)
            left += rect.GetWidth() + 12;
        else
            width = rect.GetWidth() + 12;
    }
    Platform::SelectObject(dc, former);
    Platform::ReleaseDC(control, dc);
    Platform::Headless::ClickAt(control, left + width / 2, 8);
    Platform::Headless::Pump();
}

class CSettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        Platform::CWindowClass plain;
        plain.procedure = &Platform::DefWindowProc;
        plain.module = Platform::GetThisModule();
        plain.name = "SettingsDialogOwner";
        ASSERT_TRUE(Platform::RegisterClass(plain));
        ownerWindow = Platform::CreateWindowEx(0, "SettingsDialogOwner", "Editor",
            Platform::Style::OverlappedWindow | Platform::Style::Visible, 100, 100, 900, 700,
            Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
        ASSERT_NE(ownerWindow, Platform::kNoWindow);
        Platform::Headless::SetUnscriptedReporter(
            [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    }

    // The dialog goes before the values it borrows, and both before the desktop.
    void TearDown() override
    {
        dialog.reset();
        values.reset();
        Platform::Headless::Reset();
    }

    // New values for the fixture's dialog; an earlier dialog goes first.
    CSettingsDialogValues& MakeValues(const CSettingsDialogShape& shape)
    {
        dialog.reset();
        values = std::make_unique<CSettingsDialogValues>(shape);
        return *values;
    }

    // Created owned by the owner window, shown, its pending messages run.
    static void OpenSettingsDialog(CPluginSettingsDialog& dialog, WindowHandle owner)
    {
        dialog.SetVisible(false);
        ASSERT_TRUE(dialog.Create(owner));
        dialog.SetVisible(true);
        Platform::Headless::Pump();
    }

    WindowHandle ownerWindow = Platform::kNoWindow;
    std::unique_ptr<CSettingsDialogValues> values;
    std::unique_ptr<CPluginSettingsDialog> dialog;
};

// Clicks a control and runs what it caused; a second apart, so that two clicks on the same
// control are no double click.
inline void ClickSettingsControl(WindowHandle control)
{
    Platform::Headless::AdvanceClock(1000);
    Platform::Headless::Click(control);
    Platform::Headless::Pump();
}

// Clicks into an edit box, types text over the whole of its text and commits it with Enter.
inline void TypeIntoSettingsBox(WindowHandle box, const char* text)
{
    ClickSettingsControl(box);
    Platform::SendMessage(box, Platform::Em::SetSel, 0, -1);
    Corvex::Testing::TypeTranslated(text);
    Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
}

// Opens a drop-down list with a click, moves to entry index with the arrow keys and takes it
// with Enter.
inline void PickSettingsListEntry(WindowHandle list, int index)
{
    ClickSettingsControl(list);
    const int current = Platform::Headless::GetControlSnapshot(list).selectedEntry;
    const unsigned key = index < current ? Platform::Vk::Up : Platform::Vk::Down;
    for (int step = 0; step < std::abs(index - current); ++step)
        Corvex::Testing::PressKeyTranslated(key);
    Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
}

// The text of a drop-down list's entry.
inline std::string SettingsListEntryText(WindowHandle list, int index)
{
    char text[64] = {};
    Platform::SendMessage(list, Platform::Cb::GetLbText, static_cast<Platform::WParam>(index),
        reinterpret_cast<Platform::LParam>(text));
    return text;
}

inline bool IsSettingsChecked(WindowHandle control)
{
    return Platform::Headless::GetControlSnapshot(control).isChecked;
}

inline std::string SettingsControlText(WindowHandle control)
{
    return Platform::Headless::GetControlSnapshot(control).text;
}

using CSettingsStep = Corvex::Testing::CModalStep;

// Runs the dialog with one step at each wait of its loop; Run's answer.
inline bool RunSettingsDialog(CPluginSettingsDialog& dialog, const std::vector<CSettingsStep>& steps)
{
    return Corvex::Testing::RunWithModalSteps(dialog, steps, [&dialog] { return dialog.Run(); });
}

// A step that clicks the dialog's button with that text.
inline CSettingsStep ClickSettingsButton(const char* text)
{
    return [text](WindowHandle dialog)
    {
        const WindowHandle button = FindSettingsWindow(dialog, Platform::kButtonClass, text);
        ASSERT_NE(button, Platform::kNoWindow) << text;
        Platform::Headless::Click(button);
    };
}

} // namespace Mirren::Audio::Plugin::Testing
