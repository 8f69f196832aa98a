// The parameter text viewer that a builder binds by name: the viewer with its connection face.
#pragma once

#include "Mirren/Core/Connect.h"
#include "Mirren/DataModel/Controls/BaseParamTextViewer.h"

namespace Mirren::DataModel::Controls
{

// Connect through either face follows the parameter the same way; the destructor disconnects.
// GUI thread only.
class CParamTextViewer final : public CBaseParamTextViewer,
                               public virtual Core::TIConnect<ConstParam>
{
public:
    // param may be null.
    explicit CParamTextViewer(ConstParam* param = nullptr) : CBaseParamTextViewer(param) {}
    ~CParamTextViewer() override = default;

    void Connect(ConstParam* param) override { CBaseParamTextViewer::Connect(param); }
};

} // namespace Mirren::DataModel::Controls
