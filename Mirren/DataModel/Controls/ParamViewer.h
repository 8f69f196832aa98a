// The read-only parameter binding of the meters: the base viewer, bound after construction
// through its connect interface.
#pragma once

#include "Mirren/Core/Connect.h"
#include "Mirren/DataModel/Controls/BaseParamViewer.h"

namespace Mirren::DataModel::Controls
{

// The parameter is not owned: it must outlive the binding or be unbound first. GUI thread only.
class CParamViewer final : public CBaseParamViewer, public virtual Core::TIConnect<ConstParam>
{
public:
    // param may be null: meters are built unbound and connected later.
    explicit CParamViewer(ConstParam* param = nullptr) : CBaseParamViewer(param) {}

    // Unhooks the previous parameter and follows param (null: none).
    void Connect(ConstParam* param) override { CBaseParamViewer::Connect(param); }
    void Disconnect() override { CBaseParamViewer::Connect(nullptr); }
};

} // namespace Mirren::DataModel::Controls
