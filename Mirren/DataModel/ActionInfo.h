// The description of an action: the name, comment and metadata of every description, and the icon
// that the buttons and menu entries running the action show.
#pragma once

#include "Mirren/Core/Ownership.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/DataModel/ObjectInfo.h"

namespace Mirren::DataModel::Objects
{

class IConstActionInfo : public virtual IConstObjectInfo
{
public:
    // Null when the action has no icon.
    [[nodiscard]] virtual const Graphics::I2DGraphics* GetIcon() const = 0;
    virtual ~IConstActionInfo() {}
};

class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo
{
public:
    // Holds icon from now on (null: no icon). An owned previous icon is deleted unless it is icon
    // itself, whose ownership then simply becomes takeOwnership. The icon is not part of what
    // listeners of the changed event follow, so nothing is notified.
    virtual void SetIcon(const Graphics::I2DGraphics* icon, bool takeOwnership) = 0;
    virtual ~IActionInfo() {}
};

// The description that every action embeds. Copies between descriptions (CopyFrom, Assign,
// CopyNameAndComment) carry name, comment and metadata only: an icon belongs to one description
// and is never shared by a copy. Not synchronised, like every description.
class CActionInfo : public CObjectInfo, public virtual IActionInfo, public virtual IConstActionInfo
{
public:
    // Texts are copied (null stays unset); no metadata. The icon is held as SetIcon holds it.
    explicit CActionInfo(const char* name = nullptr, const char* comment = nullptr,
                         const Graphics::I2DGraphics* icon = nullptr, bool takeOwnership = false);
    // An owned icon cannot be shared, so a description is never duplicated as a whole.
    CActionInfo(const CActionInfo&) = delete;
    CActionInfo& operator=(const CActionInfo&) = delete;
    // Deletes the icon when it owns it.
    ~CActionInfo() override;

    [[nodiscard]] const Graphics::I2DGraphics* GetIcon() const override;
    void SetIcon(const Graphics::I2DGraphics* newIcon, bool takeOwnership) override;

private:
    Core::TOwnership<const Graphics::I2DGraphics> icon;
};

} // namespace Mirren::DataModel::Objects
