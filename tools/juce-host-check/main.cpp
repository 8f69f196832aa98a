// corvex-juce-host-check: loads a VST3 bundle through JUCE's VST3 hosting classes and checks the
// plug-in as the hosts built on them use it. The bundle is scanned first, then each named check
// runs with instances of its own; the exit status is 0 when every check passed, 1 when one
// failed and 2 when the bundle could not be scanned or the command line is wrong.
//
//   corvex-juce-host-check BUNDLE CHECK... [--set NAME=TEXT]... [--silent-output-bus N]...
//
// CHECK is one of scan, list (every parameter with its declared default and its value), blocks,
// parameters, defaults, state, reload, buses, instances, cycles, or all of the checks.
// --set gives a parameter, by name, the value of one of its texts in every check that plays a
// changed session; --silent-output-bus names an output bus the plug-in must leave silent once
// every bus is enabled.
#include "tools/juce-host-check/HostChecks.h"
#include "tools/juce-host-check/JuceHost.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace Corvex::JuceHostCheck;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const std::pair<const char*, CCheck> kChecks[] = {
    {"blocks", CheckBlocks},       {"parameters", CheckParameters},
    {"defaults", CheckResetToDefaults}, {"state", CheckStateRestore},
    {"reload", CheckReloadOrder},  {"buses", CheckBuses},
    {"instances", CheckInstances}, {"cycles", CheckCycles},
};

CCheck FindCheck(const std::string& name)
{
    for (const auto& [checkName, check] : kChecks)
    {
        if (name == checkName)
            return check;
    }
    return nullptr;
}

struct CCommandLine
{
    std::string bundlePath;
    std::vector<std::string> checks;
    CCheckOptions options;
};

bool ParseCommandLine(int argc, char** argv, CCommandLine& line)
{
    if (argc < 3)
        return false;
    line.bundlePath = argv[1];
    for (int index = 2; index < argc; ++index)
    {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--set" && hasValue)
        {
            const std::string setting = argv[++index];
            const size_t equals = setting.find('=');
            if (equals == std::string::npos || equals == 0)
                return false;
            line.options.settings.push_back({setting.substr(0, equals), setting.substr(equals + 1)});
        }
        else if (argument == "--silent-output-bus" && hasValue)
        {
            const char* text = argv[++index];
            int bus = -1;
            const auto [end, error] = std::from_chars(text, text + std::strlen(text), bus);
            if (error != std::errc() || *end != '\0' || bus < 0)
                return false;
            line.options.silentOutputBuses.push_back(bus);
        }
        else if (argument == "all")
        {
            for (const auto& check : kChecks)
                line.checks.push_back(check.first);
        }
        else if (argument == "scan" || argument == "list" || FindCheck(argument) != nullptr)
        {
            line.checks.push_back(argument);
        }
        else
        {
            return false;
        }
    }
    return !line.checks.empty();
}

// What a host does after its scan: an instance made, set up and given one block.
bool CreateAndPrepare(CJuceHost& host, std::ostream& out)
{
    auto plugin = MakeInstance(host, out);
    if (plugin == nullptr)
        return false;
    plugin->Prepare(kRenderBlockSamples);
    const int lengths[] = {kRenderBlockSamples};
    const CAudio input = MakeTestSignal(plugin->GetInputChannelsCount(), kRenderBlockSamples, 5);
    out << plugin->GetInputChannelsCount() << " input and " << plugin->GetOutputChannelsCount()
        << " output channels, " << plugin->GetParametersCount() << " parameters\n";
    return ExpectFinite(plugin->Render(input, lengths), "the first block", out);
}

bool ListParameters(CJuceHost& host, std::ostream& out)
{
    auto plugin = MakeInstance(host, out);
    if (plugin == nullptr)
        return false;
    for (int index = 0; index < plugin->GetParametersCount(); ++index)
    {
        const float declared = plugin->GetDefaultValue(index);
        const float value = plugin->GetValue(index);
        out << index << " \"" << plugin->GetParameterName(index) << "\" default " << declared
            << " (" << plugin->GetText(index, declared) << "), value " << value << " ("
            << plugin->GetText(index, value) << ")\n";
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    CCommandLine line;
    if (!ParseCommandLine(argc, argv, line))
    {
        std::cerr << "usage: corvex-juce-host-check BUNDLE CHECK... [--set NAME=TEXT]... "
                     "[--silent-output-bus N]...\n  CHECK: scan list blocks parameters defaults "
                     "state reload buses instances cycles all\n";
        return kExitUsage;
    }
    CJuceHost host;
    std::string error;
    if (!host.Scan(line.bundlePath, error))
    {
        std::cout << "FAIL: " << error << "\n";
        return kExitUsage;
    }
    for (const auto& name : host.GetClassNames())
        std::cout << "class \"" << name << "\"\n";

    bool isPassed = true;
    for (const auto& name : line.checks)
    {
        std::cout << "== " << name << "\n";
        bool isCheckPassed = true;
        if (name == "list")
            isCheckPassed = ListParameters(host, std::cout);
        else if (name == "scan")
            isCheckPassed = CreateAndPrepare(host, std::cout);
        else
            isCheckPassed = FindCheck(name)(host, line.options, std::cout);
        std::cout << (isCheckPassed ? "PASSED " : "FAILED ") << name << "\n";
        isPassed = isPassed && isCheckPassed;
    }
    return isPassed ? 0 : kExitFailed;
}
