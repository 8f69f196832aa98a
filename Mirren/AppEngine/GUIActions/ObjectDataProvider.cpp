// Writing one model object into a clipboard view in the form its applicative type chooses.
#include "Mirren/AppEngine/GUIActions/ObjectDataProvider.h"

#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/ObjectClipboard.h"
#include "Mirren/System/ClipboardSystemForms.h"

#include <memory>

namespace Mirren::AppEngine
{

namespace
{

using ConstStringObject =
    DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;

// The parameter's value as its description writes it; false without converter.
bool ConvertParamToText(const DataModel::ConstParamObject& param, std::unique_ptr<char[]>& text)
{
    const DataModel::Objects::IParamValueToText* const converter = param.GetInfo().GetValueToText();
    if (converter == nullptr)
        return false;
    char* converted = nullptr;
    // The converter hands over an array that is freed here with delete[]; if it leaves the pointer
    // null, the conversion counts as failed.
    converter->ValueToText(param.GetValue(), &converted);
    text.reset(converted);
    return text != nullptr;
}

} // namespace

void CObjectDataProvider::SetObject(Runtime::IDynamicObject* newObject)
{
    object = newObject;
    // Computed from the applicative type as it stands now. A type set later would change the form
    // WriteData chooses but not the name it compares, so the type has to be set first.
    formatName = GUIActions::MakeObjectExchangeFormatName(applicativeType, object);
}

Containers::IConstValueIterator<const char*>* CObjectDataProvider::GetSupportedTypes()
{
    // The caller takes over the new iterator.
    return new GUI::CTypeNamesIterator({formatName.c_str()});
}

// Tries the forms in a fixed order: text, file path, then the object clipboard entry. The two
// system forms need a particular interface on the object and end with false without it; they do
// not fall back to the entry.
bool CObjectDataProvider::WriteData(System::IClipboard& data, const char* typeName)
{
    if (object == nullptr || (typeName != nullptr && !formatName.Equals(typeName)))
        return false;
    if (applicativeType.Equals(GUIActions::kSystemTextApplicativeType))
    {
        if (const auto* const string = Runtime::QueryInterface<ConstStringObject>(object))
        {
            (void)Win32::SetUnicodeText(data, string->GetValue());
            return true;
        }
        // Reached only by an object without the string interface. The text is made before the
        // clipboard is touched, so a failed conversion writes nothing.
        if (const auto* const param = Runtime::QueryInterface<DataModel::ConstParamObject>(object))
        {
            std::unique_ptr<char[]> text;
            if (!ConvertParamToText(*param, text))
                return false;
            (void)Win32::SetUnicodeText(data, text.get());
            return true;
        }
        return false;
    }
    if (applicativeType.Equals(GUIActions::kSystemFilePathApplicativeType))
    {
        const auto* const string = Runtime::QueryInterface<ConstStringObject>(object);
        if (string == nullptr)
            return false;
        (void)Win32::SetFileDropData(data, string->GetValue());
        return true;
    }
    Serialization::CObjectClipboard clipboard(&data);
    // Get returns a pointer into this local, so it has to stay in scope until CopyObject is done.
    const GUIActions::CApplicativeContextAttributes context(copyContext);
    clipboard.SetApplicativeContext(context.Get());
    return clipboard.CopyObject(GUIActions::CObjectContentSerializer(*object),
                                GUIActions::MakeObjectDataTypeKey(object).c_str(),
                                applicativeType.IsEmpty() ? nullptr : applicativeType.c_str());
}

void CObjectDataProvider::Disconnect()
{
    // The format name stays, so GetSupportedTypes still reports it, while WriteData refuses for
    // want of an object.
    object = nullptr;
}

} // namespace Mirren::AppEngine
