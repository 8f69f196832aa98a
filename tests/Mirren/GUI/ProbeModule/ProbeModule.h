// The entry points of the probe module, a second copy of the GUI core that the tests load with
// dlopen and reach only through these C functions.
#pragma once

extern "C"
{
// The copy's module prefix, and its property names: 0 widget, 1 window, 2 null-window mark.
using ProbeGetPrefix = const char* (*)();
using ProbeGetPropertyName = const char* (*)(int kind);
// Registers the frame class under the copy's prefix with its registry; the class name, or null
// when the registry refused it.
using ProbeRegisterFrameClass = const char* (*)();
}
