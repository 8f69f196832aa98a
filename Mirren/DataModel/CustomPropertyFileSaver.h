// Saving a custom property into a file with the value saver that the property's metadata names
// for the file's format ("wav_file_saver"), or with its saver of any file ("ANY_file_saver").
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/FileSaver.h"

namespace Mirren::DataModel
{

inline constexpr char kFileSaverSuffix[] = "_file_saver";
inline constexpr char kAnyFileSaverName[] = "ANY_file_saver";

using ConstCustomPropertyCapture =
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

// Used on the capture's thread; the capture (borrowed) must outlive the saver.
class CCustomPropertyFileSaver : public virtual IFileSaver
{
public:
    explicit CCustomPropertyFileSaver(const ConstCustomPropertyCapture* capture) noexcept
        : capture(capture)
    {
    }

    // The value saver's result. False without metadata, without extension or without a saver
    // for the file.
    [[nodiscard]] bool Save(const char* path) override;

private:
    const ConstCustomPropertyCapture* const capture;
};

} // namespace Mirren::DataModel
