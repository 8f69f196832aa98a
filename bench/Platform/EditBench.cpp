// What an edit box holding a long pasted text costs the thread that runs it: a click into a box
// of 100,000 characters that places the caret and repaints the box, and a character typed into
// it; each against the same in a box of 20 characters in the same run, and the click against the
// 50 ms within which it must answer.
#include "Platform/Controls.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "bench/Support/HeadlessWindow.h"
#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

constexpr std::size_t kLongTextCharacters = 100'000;
constexpr std::size_t kShortTextCharacters = 20;
constexpr double kClickBudgetMs = 50.0;
constexpr const char* kBenchWindowClass = "EditBenchWindow";

void Pump()
{
    Platform::CMessage message;
    while (Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove))
    {
        Platform::TranslateMessage(message);
        Platform::DispatchMessage(message);
    }
}

// A text of host names and numbers as a paste brings it, of that many characters.
std::string MakeText(std::size_t characters)
{
    std::string text;
    while (text.size() < characters)
        text += "studio-host-" + std::to_string(text.size()) + ".lan ";
    text.resize(characters);
    return text;
}

// An edit box in a shown window of a fresh headless desktop.
class CShownEdit
{
public:
    CShownEdit()
    {
        topLevel = BenchSupport::MakeHeadlessTopLevel(kBenchWindowClass, 400, 100);
        edit = Platform::CreateWindowEx(0, Platform::kEditClass, "",
            Platform::Style::Child | Platform::Style::Visible | Platform::Es::AutoHScroll, 10, 10,
            150, 22, topLevel, 1, Platform::GetThisModule(), nullptr);
        Platform::UpdateWindow(topLevel);
    }
    ~CShownEdit() { Platform::Headless::Reset(); }
    CShownEdit(const CShownEdit&) = delete;
    CShownEdit& operator=(const CShownEdit&) = delete;

    [[nodiscard]] bool IsShown() const { return edit != Platform::kNoWindow; }

    // The text set as a paste leaves it: new to the box, measured at the next click.
    void Hold(const std::string& text) { Platform::SetWindowText(edit, text.c_str()); }

    // A click into the box, answered and painted.
    void Click()
    {
        Platform::Headless::ClickAt(edit, 60, 11);
        Pump();
        Platform::UpdateWindow(edit);
    }

    // A character typed at the caret, answered and painted.
    void Type()
    {
        Platform::Headless::TypeText("x");
        Pump();
        Platform::UpdateWindow(edit);
    }

private:
    Platform::WindowHandle topLevel{};
    Platform::WindowHandle edit{};
};

// Each round the box gets one of two texts that differ in a character, so that every click
// measures the text as the first click after a paste does.
void BM_Click(benchmark::State& state)
{
    CShownEdit shown;
    if (!shown.IsShown())
    {
        state.SkipWithError("the edit box could not be made");
        return;
    }
    std::string texts[2] = {MakeText(static_cast<std::size_t>(state.range(0))), {}};
    texts[1] = texts[0];
    texts[1][0] = 'S';
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        shown.Hold(texts[round++ % 2]);
        state.ResumeTiming();
        shown.Click();
    }
}
BENCHMARK(BM_Click)->Arg(kShortTextCharacters)->Arg(kLongTextCharacters)
    ->Unit(benchmark::kMillisecond);

void BM_Type(benchmark::State& state)
{
    CShownEdit shown;
    if (!shown.IsShown())
    {
        state.SkipWithError("the edit box could not be made");
        return;
    }
    shown.Hold(MakeText(static_cast<std::size_t>(state.range(0))));
    shown.Click();
    for (auto _ : state)
        shown.Type();
}
BENCHMARK(BM_Type)->Arg(kShortTextCharacters)->Arg(kLongTextCharacters)
    ->Unit(benchmark::kMillisecond);

bool PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const std::string longClick = "BM_Click/" + std::to_string(kLongTextCharacters);
    const std::string shortClick = "BM_Click/" + std::to_string(kShortTextCharacters);
    const std::string longType = "BM_Type/" + std::to_string(kLongTextCharacters);
    const std::string shortType = "BM_Type/" + std::to_string(kShortTextCharacters);
    std::printf("Click into 100,000 characters / click into 20 characters: %.1f\n",
        reporter.GetRatio(longClick, shortClick));
    std::printf("Character typed into 100,000 characters / into 20 characters: %.1f\n",
        reporter.GetRatio(longType, shortType));
    const double clickMs = reporter.GetTime(longClick) / 1e6;
    if (clickMs <= 0.0)
        return true;
    std::printf("Click into 100,000 characters: %.1f ms (%.2f of the %.0f ms it must answer "
                "within)\n",
        clickMs, clickMs / kClickBudgetMs, kClickBudgetMs);
    return clickMs <= kClickBudgetMs;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
