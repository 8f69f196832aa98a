// Loading a file into a custom property with the value loader that the property's metadata names
// for the file's format ("wav_file_loader"), or with its loader of any file ("ANY_file_loader").
#pragma once

#include "Mirren/DataModel/CustomPropertyDeSerializer.h"
#include "Mirren/DataModel/FileLoader.h"

#include <memory>

namespace Mirren::DataModel
{

// The metadata names of the value loaders: the file's extension in lower case followed by the
// suffix, and the loader that takes any file.
inline constexpr char kFileLoaderSuffix[] = "_file_loader";
inline constexpr char kAnyFileLoaderName[] = "ANY_file_loader";

// Used on the capture's thread. The capture (borrowed) must outlive the loader; the invoker
// (borrowed, may be null) is the capture's thread, on which a value that finishes loading is set.
class CCustomPropertyFileLoader : public virtual IFileLoader
{
public:
    // postCreate (owned, may be null) is connected to the description and then told about every
    // value loaded, also a null one, before it is set.
    CCustomPropertyFileLoader(CustomPropertyCapture* capture,
                              Objects::IPostCreateCallBack* postCreate,
                              System::IThreadInvoker* invoker);
    CCustomPropertyFileLoader(const CCustomPropertyFileLoader&) = delete;
    CCustomPropertyFileLoader& operator=(const CCustomPropertyFileLoader&) = delete;
    ~CCustomPropertyFileLoader() override;

    // True when a value loader made a value from the file and it was set on the property. False,
    // with the property unchanged, without metadata, without extension, without a loader for the
    // file, or when the loader made no value (the previous watch of a loading value is then
    // dropped).
    [[nodiscard]] bool Load(const char* path) override;

private:
    CustomPropertyCapture* const capture;
    const std::unique_ptr<Objects::IPostCreateCallBack> postCreate;
    Objects::CCustomPropertyDelayLoadHandler<CustomPropertyCapture> delayLoadHandler;
};

} // namespace Mirren::DataModel
