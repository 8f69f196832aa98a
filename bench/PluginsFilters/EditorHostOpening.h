// The product's editor opened for the first time in a fresh process the way a VST3 host opens it
// on Linux: the bundle's module loaded, an instance made, then, on the host's UI thread, the
// "editor" view asked of the controller, given the host's frame and asked its size (the host's
// editor object made), an X window of the host's made at that size with a hidden child at the
// same size, the view attached to the child, sized and the child shown; then the host's run loop
// served until the editor's picture is on the screen. Needs the X display of DISPLAY.
#pragma once

#include "bench/Support/ThreadCounters.h"

#include <string>

namespace EditorHostOpening
{

struct CFigures
{
    // Loading the module and making the instance, before any editor (not part of the opening).
    BenchSupport::CThreadCost made;
    // The view asked for, its frame given and its size asked: what a host's "create editor" is.
    BenchSupport::CThreadCost createEditor;
    // From the opening's start to the end of the attaching (the host's window made, the view
    // attached, sized and shown).
    BenchSupport::CThreadCost attached;
    // From the opening's start to the first picture: the end of the run loop's first pass after
    // which the editor's picture is the one it settles on.
    BenchSupport::CThreadCost firstPaint;
    double firstPaintWallSeconds = -1.0;
    // The run loop's passes with work until then.
    int passes = 0;
    int width = 0;
    int height = 0;
};

// On the calling thread, which is the host's UI thread. False with a message in error when the
// bundle does not load, the view is refused or the picture never came.
[[nodiscard]] bool Measure(const std::string& bundlePath, CFigures& figures, std::string& error);

} // namespace EditorHostOpening
