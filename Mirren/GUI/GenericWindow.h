// The generic top-level window, whose frame, boxes and close command are chosen by option bits;
// the hosted plug-in windows are of this kind.
#pragma once

#include "Mirren/GUI/TopLevelWindow.h"

#include <cstdint>

namespace Mirren::GUI
{

// The window's thread. The options (GenericWindowOption, TopLevelWindowKinds.h) are read by
// Create only: a change takes effect at the next creation.
class CGenericWindow : public CWindow
{
public:
    void SetGenericOptions(std::uint32_t options) { genericOptions = options; }
    [[nodiscard]] std::uint32_t GetGenericOptions() const { return genericOptions; }

    bool Create(Platform::WindowHandle owner) override;

private:
    std::uint32_t genericOptions = 0;
};

} // namespace Mirren::GUI
