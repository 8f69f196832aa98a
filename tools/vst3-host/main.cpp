// corvex-vst3-host: loads a VST3 bundle as a host does and either prints what it announces or
// runs a WAV file through one instance offline.
//
//   corvex-vst3-host BUNDLE info
//   corvex-vst3-host BUNDLE process IN.wav OUT.wav [--block N] [--in-place] [--vary]
//                    [--param ID=VALUE]... [--save-state FILE] [--load-state FILE]
#include "tools/vst3-host/OfflineRun.h"
#include "tools/vst3-host/PluginReport.h"
#include "tools/vst3-host/VST3Bundle.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>

namespace
{
using Corvex::VST3Host::COfflineOptions;

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

int Usage()
{
    std::cerr << "usage: corvex-vst3-host BUNDLE info\n"
                 "       corvex-vst3-host BUNDLE process IN.wav OUT.wav [--block N] [--in-place]"
                 " [--vary] [--param ID=VALUE]... [--save-state FILE] [--load-state FILE]\n";
    return kExitUsage;
}

bool ParseParam(const std::string& text, COfflineOptions& options)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    unsigned id = 0;
    const auto idResult = std::from_chars(text.data(), text.data() + equals, id);
    if (idResult.ec != std::errc() || idResult.ptr != text.data() + equals)
        return false;
    double value = 0.0;
    const char* valueStart = text.data() + equals + 1;
    const auto valueResult = std::from_chars(valueStart, text.data() + text.size(), value);
    if (valueResult.ec != std::errc() || valueResult.ptr != text.data() + text.size())
        return false;
    options.params.emplace_back(id, value);
    return true;
}

bool ParseOptions(int argc, char** argv, int first, COfflineOptions& options)
{
    for (int index = first; index < argc; ++index)
    {
        const std::string option = argv[index];
        const bool hasValue = index + 1 < argc;
        if (option == "--in-place")
            options.isInPlace = true;
        else if (option == "--vary")
            options.isVarying = true;
        else if (option == "--block" && hasValue)
        {
            const std::string value = argv[++index];
            const auto result =
                std::from_chars(value.data(), value.data() + value.size(), options.blockSize);
            if (result.ec != std::errc() || options.blockSize < 1)
                return false;
        }
        else if (option == "--param" && hasValue)
        {
            if (!ParseParam(argv[++index], options))
                return false;
        }
        else if (option == "--save-state" && hasValue)
            options.saveStatePath = argv[++index];
        else if (option == "--load-state" && hasValue)
            options.loadStatePath = argv[++index];
        else
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[2];
    COfflineOptions options;
    const bool isProcess = command == "process" && argc >= 5;
    if (!(command == "info" && argc == 3) && !(isProcess && ParseOptions(argc, argv, 5, options)))
        return Usage();
    Corvex::VST3Host::CVST3Bundle bundle;
    std::string error;
    if (!bundle.Load(argv[1], error))
    {
        std::cerr << error << "\n";
        return kExitFailure;
    }
    if (!isProcess)
        return Corvex::VST3Host::PrintModuleReport(*bundle.GetFactory(), std::cout)
                   ? 0
                   : kExitFailure;
    return Corvex::VST3Host::RunOffline(*bundle.GetFactory(), argv[3], argv[4], options, std::cerr)
               ? 0
               : kExitFailure;
}
