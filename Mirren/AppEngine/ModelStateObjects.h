// What capture and apply of a model state share: the faces under which model objects take part,
// and the metadata items of one object gathered as dynamic objects.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::Runtime
{
class CDynamicObjectsDictionary;
class INamedObjectsFactory;
} // namespace Mirren::Runtime

namespace Mirren::DataModel
{
class IDataModelPersistencyPolicy;
}

namespace Mirren::AppEngine::ModelStateObjects
{

using Param = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
using Curve =
    DataModel::TICaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using Surface = DataModel::TICaptureObject<const Math::IBinaryFunction&,
                                           DataModel::Objects::IConstSurfaceInfo>;
using String = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using Property = DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                            DataModel::Objects::IConstCustomPropertyInfo>;

// The process-wide persistence policy, asked for every object and metadata item.
[[nodiscard]] const DataModel::IDataModelPersistencyPolicy& GetPolicy();

// Adds to items, owned and under their names, a proxy of every item of metadata that the policy
// lets travel in the context of attributes (may be null): for saving, items that can be written
// and whose own description (when they have one) may be saved; for loading, items that can be
// read. True when at least one proxy went in.
bool AddMetadataProxies(Runtime::CDynamicObjectsDictionary& items,
                        const Runtime::INamedObjectsFactory& metadata,
                        const Containers::IConstNamedAttributes* attributes, bool isSaving);

} // namespace Mirren::AppEngine::ModelStateObjects
