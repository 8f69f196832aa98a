// The thread checker's suppressions for test programs that hand script objects to script threads.
// Include it in exactly one source of a test program, which exports the hook dynamically
// (LINKER:--export-dynamic-symbol=__tsan_default_suppressions).
#pragma once

// The script library and its add-ons come uninstrumented from Debian: their atomic reference
// counts are invisible to the thread checker, which then takes the library's own accesses and
// deletes of objects shared through those counts (an "any" sent to another thread) for races.
// Only races with a library frame in a stack are left out; our code stays checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:libangelscript.so.2.35.1\nrace:libangelscript-addon.so.2.35.1\n";
}
