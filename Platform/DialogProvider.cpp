// The process's provider of menus and dialogs.
#include "Platform/DialogProvider.h"

#include <atomic>

namespace Platform
{

namespace
{
std::atomic<IDialogProvider*> installedProvider{nullptr};
}

void SetDialogProvider(IDialogProvider* provider) noexcept
{
    installedProvider.store(provider);
}

IDialogProvider* GetDialogProvider() noexcept
{
    return installedProvider.load();
}

} // namespace Platform
