// A library that the test modules depend on: its export is reachable through a module's handle
// without being the module's own.
extern "C" __attribute__((visibility("default"))) int HostTestDependencyValue()
{
    return 7;
}
