// The offline host's editor command: one instance's editor view attached to an X window of the
// host's own (or one it is given), driven by the host's run loop for a while, then removed.
#pragma once

#include "tools/vst3-host/HostTransport.h"

#include "pluginterfaces/base/ipluginbase.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Corvex::VST3Host
{

// How the host brings about the window it gives the editor, as hosts differ in it.
enum class EEditorEmbedding
{
    // The editor is attached to the host's window itself, shown at the editor's size before.
    Direct,
    // A child of the host's window, created 1x1 and hidden; right after the attaching the host
    // gives it the editor's size and shows it.
    Tiny,
    // A child of the host's window at the editor's size, hidden; shown right after the
    // attaching.
    Sized,
};

struct CEditorOptions
{
    // How long the editor stays open; 0: until its window is closed.
    double seconds = 0.0;
    // The X window to embed the editor in; 0: a top-level window of the host's own.
    unsigned long parent = 0;
    // With a time: the editor is removed and attached again halfway through it.
    bool reopen = false;
    // With a time, when more than 0: the editor is attached and removed this many times in a row
    // in the same window, each opening served for an equal share of the time.
    int cycles = 0;
    // With reopening or cycles: the editor stays removed this many seconds before each
    // attaching again, the host's loop serving meanwhile, as a user closes the editor and opens
    // it later; the openings keep their share of the time.
    double closedSeconds = 0.0;
    // With a time: the host sets these parameters (id, normalized value) through the controller
    // halfway through it (after the reopening), as a host's automation or generic editor does.
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> hostValues;
    // With a window of the host's own: the window given to the editor.
    EEditorEmbedding embedding = EEditorEmbedding::Direct;
    // With a time and a window of the host's own, halfway through the time (after the values):
    // the host moves its window by (x, y) and, with a width and height above 0, grows it by
    // them, as its user does by dragging its title bar and its corner.
    bool isMoved = false;
    int moveX = 0;
    int moveY = 0;
    int growWidth = 0;
    int growHeight = 0;
    // A WAV file a thread of the host's plays, looped, through the instance in blocks of
    // blockSize frames at the file's rate, paced in real time, for as long as the editor is
    // open, reopenings included; empty for none.
    std::string playPath;
    int blockSize = 512;
    // What the played blocks report of the host's transport.
    CHostTransport transport{CHostTransport::EState::Playing};
};

// Creates an instance of the factory's first audio effect, asks its controller for the "editor"
// view and attaches it on the display of DISPLAY. Prints "editor attached: WIDTHxHEIGHT" once the
// view is attached ("editor attached again" after each reopening), every edit the controller
// reports to the host ("edit begin ID", "edit perform ID VALUE", "edit end ID"), "host set ID
// VALUE" for each value the host sets, "editor size asked: WIDTHxHEIGHT" for each size the view
// asks of the frame, "host moved its window by X,Y" (with ", grown by W,H")
// when it moved its window and, after each removal, how many descriptors and timers
// are still registered with the host's run loop (after the last, also how many handler calls it
// made). With cycles, prints after the first removal and after the last the process's threads
// and resident memory ("after 1 cycle: T threads, R kB resident", "after N cycles: ..."). With a
// file to play, the playing stops before the last removal ("played B blocks of F frames"). 0 on
// success; 1 with a message in err when the file to play cannot be read, the plug-in has no
// editor or refuses to process, the display cannot be opened or the view refuses the window.
[[nodiscard]] int RunEditor(Steinberg::IPluginFactory& factory, const CEditorOptions& options,
                            std::ostream& out, std::ostream& err);

} // namespace Corvex::VST3Host
