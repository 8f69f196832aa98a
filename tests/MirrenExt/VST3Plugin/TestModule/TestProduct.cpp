// The product definition of the test module: the gain test core under a test vendor and class
// id, so that the module, its factory and the offline host are tested before the product exists.
#include "MirrenExt/VST3Plugin/PluginDefinition.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "MirrenExt/VST3Plugin/DataFolderSkinGUI.h"

#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"

#include <cstring>

namespace Mirren::Audio::Plugin
{
namespace
{
// The test class id: fixed, so that the tests can ask the factory for it.
constexpr uint8_t kTestClassId[16] = {0x56, 0x58, 0x43, 0x76, 0x54, 0x65, 0x73, 0x74,
                                      0x47, 0x61, 0x69, 0x6E, 0x00, 0x00, 0x00, 0x01};
// The test core's kind: an effect of no particular kind.
constexpr int kTestKind = 14;
} // namespace

void GetPluginClassId(uint8_t classId[16])
{
    std::memcpy(classId, kTestClassId, sizeof(kTestClassId));
}

const DSP::CFilterProductInfo& GetPluginProductInfo()
{
    static const DSP::CFilterProductInfo info("Halvern Audio", "VX Corvex Test Gain", "1.2.3",
                                              "Test module", "", kTestKind);
    return info;
}

const CPackageInfo& GetPluginPackageInfo()
{
    static const CPackageInfo info("Halvern Audio", "VX Corvex Test", "Gain");
    return info;
}

DSP::IFilter* CreatePluginCore()
{
    return new MirrenExt::VST3Plugin::Testing::CVST3TestCore();
}

double GetPluginRefreshValue()
{
    return 50.0;
}

void InitPluginOptions(CAudioPluginOptions& options)
{
    options = CAudioPluginOptions();
}

// The skin editor when the data folder beside the module holds the default skin.
IPluginGUI* CreatePluginGUI()
{
    return MirrenExt::VST3Plugin::CreateDataFolderSkinGUI(GetPluginPackageInfo());
}

} // namespace Mirren::Audio::Plugin
