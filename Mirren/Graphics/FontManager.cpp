// The process-wide pool of shared fonts, and the default font.
#include "Mirren/Graphics/FontManager.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Mirren/Graphics/SharedFont.h"
#include "Mirren/Graphics/SharedGdiHandle.h"
#include "Mirren/System/CriticalSection.h"
#include "Platform/Dpi.h"
#include "Platform/Font.h"
#include "Platform/GdiFlags.h"

#include <unordered_map>

namespace Mirren::Graphics
{

class CFontManager::CEntries
{
public:
    System::CCriticalSection lock;
    std::unordered_map<CFontDescription, CSharedGdiHandle*, CFontDescriptionHash> records;
};

CFontManager::CFontManager() : entries(std::make_unique<CEntries>()) {}

CFontManager::~CFontManager() = default;

Platform::GdiHandle CFontManager::Acquire(const IFontDescription& description)
{
    Core::CScopedLock scope(&entries->lock);
    const CFontDescription key(description);
    const auto found = entries->records.find(key);
    if (found != entries->records.end())
    {
        found->second->AddUse();
        return found->second->GetHandle();
    }
    // The font is made once, here, and handed to the record.
    CFont maker(key);
    CSharedGdiHandle* const record = CSharedGdiHandle::Create(maker.Detach());
    entries->records.emplace(key, record);
    return record->GetHandle();
}

void CFontManager::Release(const IFontDescription& description)
{
    Core::CScopedLock scope(&entries->lock);
    const auto found = entries->records.find(CFontDescription(description));
    if (found == entries->records.end())
        return;
    CSharedGdiHandle* const record = found->second;
    if (record->GetUseCount() == 1)
        entries->records.erase(found);
    record->Release();
}

int CFontManager::GetEntryCount() const
{
    Core::CScopedLock scope(&entries->lock);
    return static_cast<int>(entries->records.size());
}

CFontManager& CFontManager::GetInstance()
{
    static CFontManager instance;
    return instance;
}

Platform::GdiHandle CreateSystemFontHandle()
{
    // The metrics of an unaware thread are those of 96 DPI, whatever the monitors are at.
    const Platform::CDpiApi* const api = Platform::GetDpiApi();
    Platform::DpiAwarenessContext previous = 0;
    if (api != nullptr)
        previous = api->setThreadDpiAwarenessContext(Platform::DpiContext::Unaware);
    Platform::CNonClientMetrics metrics;
    Platform::GdiHandle font = Platform::kNoGdiObject;
    if (Platform::SystemParametersInfo(Platform::Spi::GetNonClientMetrics, sizeof(metrics),
                                       &metrics, 0))
        font = Platform::CreateFontIndirect(metrics.messageFont);
    if (api != nullptr && previous != 0)
        api->setThreadDpiAwarenessContext(previous);
    return font;
}

IFont& GetDefaultFont()
{
    // The manager is made first, so it outlives the font made below.
    CFontManager& manager = CFontManager::GetInstance();
    static CSharedFont font(&manager, CFont(CreateSystemFontHandle()).GetDescription());
    // The manager holds the default font from the first call on.
    static const Platform::GdiHandle handle = font.GetHandle();
    static_cast<void>(handle);
    return font;
}

const IFontDescription& GetDefaultFontDescription()
{
    return GetDefaultFont().GetDescription();
}

} // namespace Mirren::Graphics
