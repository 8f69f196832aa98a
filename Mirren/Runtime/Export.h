// Marks the few symbols that the module shows to its host and to the tools that inspect it; the
// libraries are compiled with hidden visibility, so everything else stays inside the module.
#pragma once

#define MIRREN_EXPORT __attribute__((visibility("default")))
