// The test plug-in's audio side: passes its input through.
#include "DistrhoPlugin.hpp"

#include <cstring>

// Defines a stereo pass-through effect and the createPlugin factory through which the framework
// obtains it.
START_NAMESPACE_DISTRHO

class CFrameworkTestPlugin : public Plugin
{
public:
    // No parameters, programs or states.
    CFrameworkTestPlugin() : Plugin(0, 0, 0) {}

protected:
    const char* getLabel() const override { return "CorvexFrameworkTest"; }
    const char* getMaker() const override { return "Corvex Tests"; }
    const char* getLicense() const override { return "ISC"; }
    uint32_t getVersion() const override { return d_version(1, 0, 0); }
    int64_t getUniqueId() const override { return d_cconst('C', 'f', 'T', 'e'); }

    void run(const float** inputs, float** outputs, uint32_t frames) override
    {
        // When the host processes in place, both pointers are the same buffer: the samples are
        // already there, and memcpy must not be given overlapping memory.
        for (int channel = 0; channel < 2; ++channel)
            if (outputs[channel] != inputs[channel])
                std::memcpy(outputs[channel], inputs[channel], sizeof(float) * frames);
    }
};

Plugin* createPlugin()
{
    return new CFrameworkTestPlugin();
}

END_NAMESPACE_DISTRHO
