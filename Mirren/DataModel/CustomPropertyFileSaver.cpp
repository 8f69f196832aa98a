// Saving custom properties into files through the value savers of their metadata.
#include "Mirren/DataModel/CustomPropertyFileSaver.h"

#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/FileObjectName.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <memory>

namespace Mirren::DataModel
{

// Looks up a value saver for the path in the property's metadata and passes it the property's
// current value; the saver lives for this one call, and without one the value is not even read.
bool CCustomPropertyFileSaver::Save(const char* path)
{
    const Runtime::IClonableNamedObjectsFactory* const metadata = capture->GetInfo().GetMetadata();
    if (metadata == nullptr)
        return false;
    using Saver = Objects::IDynamicPropertyValueSaver;
    // The id requested must stay that of the type cast to, since static_cast checks nothing at run
    // time.
    const std::unique_ptr<Saver> saver(static_cast<Saver*>(CreateFileObject(
        *metadata, path, kFileSaverSuffix, kAnyFileSaverName, Saver::kInterfaceId)));
    if (saver == nullptr)
        return false;
    return saver->Save(capture->GetValue(), path);
}

} // namespace Mirren::DataModel
