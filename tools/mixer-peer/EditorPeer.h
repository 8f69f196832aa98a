// One end of the networked mixer's route set up as a user sets it up: the product's plug-in with
// its editor open in a host window of the headless desktop, operated by the steps of a script
// (clicks, typing, keys) and read through what its skin model holds, which is what the editor's
// widgets show.
#pragma once

#include "tools/mixer-peer/ProductInstance.h"
#include "tools/mixer-peer/UIScript.h"

#include "Platform/Types.h"

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
class CGUISkinWidget;
} // namespace Mirren::AppEngine

namespace Mirren::Audio::Plugin
{
class IPluginEditor;
class IPluginGUI;
} // namespace Mirren::Audio::Plugin

namespace Corvex::MixerPeer
{

// GUI thread: what a host's message loop does with what waits for the GUI thread: the messages
// queued, keys translated to characters as system edit controls expect, then the timers and the
// rest.
void ServeDesktop();

// Two threads: the GUI thread (the one that reset the headless desktop) opens, operates, reads
// and closes the editor; the blocks run on another once started, which also prints the status
// lines and stops processing at the end (IPeerBlocks). What the status lines show crosses
// between them under a lock, outside the processing.
class CEditorPeer final : public CProductInstance
{
public:
    // The ids whose values the status lines show.
    explicit CEditorPeer(std::vector<std::string> shownIds);
    // Closes the editor and stops processing; the GUI thread, once the blocks have stopped.
    ~CEditorPeer() override;
    CEditorPeer(const CEditorPeer&) = delete;
    CEditorPeer& operator=(const CEditorPeer&) = delete;

    // Not RT, GUI thread: makes the plug-in, starts it with its parameters at their defaults
    // and opens its editor in a host window fitted to it. False with a message in errors when
    // the product gives no editor (no default skin in the program's data folder) or it does not
    // open.
    [[nodiscard]] bool Open(int blockSize, double sampleRate, std::ostream& errors);
    // GUI thread: runs a step of the script; out gets a line saying what it did ("ui 1.0 s:
    // click dsp.input129 at (412, 230)"). False, with the reason on that line, when the step
    // could not be done: no shown widget bound to the id, or a picture not written.
    [[nodiscard]] bool RunStep(const CUIStep& step, double seconds, std::ostream& out);
    // GUI thread: reads the shown ids' values for the next status line.
    void RefreshShown();

    // "editor shows" and, for each shown id, ", ID VALUE "TEXT"" for a parameter (the plain value
    // and the text the skin shows), ", ID "TEXT"" for a string, ", ID n/a" when the skin's model
    // holds nothing under it; as read by the last RefreshShown.
    void PrintReadings(std::ostream& out) override;

private:
    // clicks: 1 for a click, 2 for a double click.
    [[nodiscard]] bool Click(const std::string& target, int clicks, std::ostream& line);
    [[nodiscard]] bool WritePicture(const std::string& path, std::ostream& line);
    [[nodiscard]] std::string ReadShown() const;

    const std::vector<std::string> shownIds;
    Platform::WindowHandle hostWindow = Platform::kNoWindow;
    // The plug-in's editor as its host opens it, and the skin editor beneath it.
    Mirren::Audio::Plugin::IPluginEditor* pluginEditor = nullptr;
    Mirren::Audio::Plugin::IPluginGUI* editor = nullptr;
    Mirren::AppEngine::CGUISkinWidget* skin = nullptr;
    // Guards shown, which the GUI thread writes and the blocks' thread prints.
    std::mutex shownLock;
    std::string shown;
};

} // namespace Corvex::MixerPeer
