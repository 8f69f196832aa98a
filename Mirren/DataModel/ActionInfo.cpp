// The action description: the icon sits beside the common description part and stays out of its
// copies and its changed event.
#include "Mirren/DataModel/ActionInfo.h"

namespace Mirren::DataModel::Objects
{

CActionInfo::CActionInfo(const char* name, const char* comment, const Graphics::I2DGraphics* icon,
                         bool takeOwnership)
    : CObjectInfo(name, comment), icon(icon, takeOwnership)
{
}

CActionInfo::~CActionInfo() = default;

const Graphics::I2DGraphics* CActionInfo::GetIcon() const
{
    return icon.GetObject();
}

void CActionInfo::SetIcon(const Graphics::I2DGraphics* newIcon, bool takeOwnership)
{
    icon.Reset(newIcon, takeOwnership);
}

} // namespace Mirren::DataModel::Objects
