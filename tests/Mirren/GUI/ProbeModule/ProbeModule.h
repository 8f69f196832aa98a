// The entry points of the probe module, a second copy of the GUI core that the tests load with
// dlopen and reach only through these C functions.
#pragma once

extern "C"
{
// The copy's module prefix, and its property names: 0 widget, 1 window, 2 null-window mark.
using ProbeGetPrefix = const char* (*)();
using ProbeGetPropertyName = const char* (*)(int kind);
// Registers the frame class under the copy's prefix with its registry; the class name, with
// whether the registry accepted it (it refuses a class it has, as after an earlier load of a
// module that the loader kept).
using ProbeRegisterFrameClass = const char* (*)(bool* isRegistered);
}
