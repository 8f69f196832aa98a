// A tiny plug-in module for the module loading tests: one export of its own, one taken from its
// dependency.
extern "C" int HostTestDependencyValue();

extern "C" __attribute__((visibility("default"))) int HostTestModuleValue()
{
    return HostTestDependencyValue() + 35;
}
