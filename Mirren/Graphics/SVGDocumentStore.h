// The SVG documents of the process, each file parsed once and shared by every skin, and their
// preparation on a thread of their own when a plug-in is made, so that the editor's first opening
// finds its pictures parsed.
#pragma once

#include "Mirren/Graphics/SVGImage.h"

#include <memory>

namespace Mirren::Graphics
{

// A new image owned by the caller over the process's document of the SVG file (UTF-8 path):
// parsed at the first request, parsed again when the file's size or time of change differs from
// the parse's. The document is drawn under a lock of its own, so that skins on several threads
// share it. Null as CreateSVGImageFromFile gives null (nothing is kept then). Any thread.
[[nodiscard]] IConstSVGImage* CreateStoredSVGImage(const char* path);

// Parses every SVG file in folder and in the folders directly in it into the store, on a thread
// of the store's. Only the first call in a process starts one; the others do nothing. The thread is
// joined when the process ends or the module is unloaded. Any thread.
void PrepareSVGFolderInBackground(const char* folder);

// Waits for the preparation started by PrepareSVGFolderInBackground, if any. Any thread.
void WaitForSVGFolderPreparation();

} // namespace Mirren::Graphics
