// Loading files into custom properties through the value loaders of their metadata.
#include "Mirren/DataModel/CustomPropertyFileLoader.h"

#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/FileObjectName.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

namespace Mirren::DataModel
{

// Load asks the property's metadata for a value loader that fits the path, lets it build a value,
// shows that value to the post-create callback and the delay-load handler, and sets it on the
// capture last.
CCustomPropertyFileLoader::CCustomPropertyFileLoader(CustomPropertyCapture* capture,
                                                     Objects::IPostCreateCallBack* postCreate,
                                                     System::IThreadInvoker* invoker)
    : capture(capture), postCreate(postCreate), delayLoadHandler(capture, invoker)
{
}

CCustomPropertyFileLoader::~CCustomPropertyFileLoader() = default;

bool CCustomPropertyFileLoader::Load(const char* path)
{
    const Objects::IConstCustomPropertyInfo& info = capture->GetInfo();
    const Runtime::IClonableNamedObjectsFactory* const metadata = info.GetMetadata();
    if (metadata == nullptr)
        return false;
    using Loader = Objects::IDynamicPropertyValueLoader;
    // The cast holds only while the id requested is that of the type cast to, so change both
    // together.
    const std::unique_ptr<Loader> loader(static_cast<Loader*>(CreateFileObject(
        *metadata, path, kFileLoaderSuffix, kAnyFileLoaderName, Loader::kInterfaceId)));
    if (loader == nullptr)
        return false;
    const std::unique_ptr<Objects::IDynamicPropertyValue> value(loader->Load(path));
    if (postCreate != nullptr)
    {
        postCreate->Connect(&info);
        postCreate->Execute(value.get());
    }
    // Comes before the null check, so a failed load also ends the watch on the previous value, and
    // before SetValue, so a watch started by a listener that calls Load again is not dropped here.
    delayLoadHandler.Execute(value.get());
    if (value == nullptr)
        return false;
    capture->SetValue(*value);
    return true;
}

} // namespace Mirren::DataModel
