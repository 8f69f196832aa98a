// Reading one model object from a clipboard view in the form its applicative type chooses.
#include "Mirren/AppEngine/GUIActions/ObjectDataReceiver.h"

#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/ObjectClipboard.h"
#include "Mirren/System/ClipboardSystemForms.h"

namespace Mirren::AppEngine::GUIActions
{

// Takes clipboard or drop data into one model object, in the form chosen by the applicative type:
// text, a file path or an object clipboard entry. SetObject fixes the target and the format name,
// CanReceive only looks at the data, and Receive does the reading, passing the two system forms to
// ReceiveText and ReceiveFilePath. The applicative type must be set before SetObject, and the
// alive parameter before Receive, which hands it to the gesture around the whole transfer.
void CObjectDataReceiver::SetObject(Runtime::IDynamicObject* newObject)
{
    object = newObject;
    formatName = MakeObjectExchangeFormatName(applicativeType, object);
}

Containers::IConstValueIterator<const char*>* CObjectDataReceiver::GetSupportedTypes()
{
    return new GUI::CTypeNamesIterator({formatName.c_str()});
}

bool CObjectDataReceiver::CanReceive(System::IClipboard& data)
{
    // Neither system form looks at the object here, so a true answer does not promise that Receive
    // succeeds: the text "abc" counts as receivable even if a parameter's converter then refuses
    // it.
    if (applicativeType.Equals(kSystemTextApplicativeType))
        return Win32::HasUnicodeTextData(data);
    if (applicativeType.Equals(kSystemFilePathApplicativeType))
        return Win32::HasFileDropData(data);
    Serialization::CObjectClipboard clipboard(&data);
    const CApplicativeContextAttributes context(pasteContext);
    clipboard.SetApplicativeContext(context.Get());
    return clipboard.HasObject(MakeObjectDataTypeKey(object).c_str(),
                               applicativeType.IsEmpty() ? nullptr : applicativeType.c_str());
}

bool CObjectDataReceiver::ReceiveText(System::IClipboard& data)
{
    Core::CCharString text;
    if (!Win32::GetUnicodeText(data, text))
        return false;
    if (auto* const string = Runtime::QueryInterface<DataModel::StringObject>(object))
    {
        string->SetValue(text.c_str());
        return true;
    }
    auto* const param = Runtime::QueryInterface<DataModel::ParamObject>(object);
    if (param == nullptr)
        return false;
    const DataModel::Objects::IParamValueToText* const converter = param->GetInfo().GetValueToText();
    double value = 0.0;
    // SetValue comes only after a successful conversion, so refused text leaves the parameter as
    // it was.
    if (converter == nullptr || !converter->TextToValue(text.c_str(), &value))
        return false;
    param->SetValue(value);
    return true;
}

bool CObjectDataReceiver::ReceiveFilePath(System::IClipboard& data)
{
    auto* const string = Runtime::QueryInterface<DataModel::StringObject>(object);
    Core::CCharString path;
    if (string == nullptr || !Win32::GetDroppedFilePath(data, path))
        return false;
    string->SetValue(path.c_str());
    return true;
}

bool CObjectDataReceiver::Receive(System::IClipboard& data)
{
    if (object == nullptr)
        return false;
    // Declared before the forms are told apart, so that each of them runs inside the gesture and
    // every return below ends it.
    const CObjectExchangeGesture gesture(*object, alive);
    if (applicativeType.Equals(kSystemTextApplicativeType))
        return ReceiveText(data);
    if (applicativeType.Equals(kSystemFilePathApplicativeType))
        return ReceiveFilePath(data);
    Serialization::CObjectClipboard clipboard(&data);
    const CApplicativeContextAttributes context(pasteContext);
    clipboard.SetApplicativeContext(context.Get());
    CObjectContentDeSerializer content(*object);
    // The key has to be built as in CObjectDataProvider::WriteData, which names the entry with the
    // same function.
    return clipboard.PasteObject(content, MakeObjectDataTypeKey(object).c_str(),
                                 applicativeType.IsEmpty() ? nullptr : applicativeType.c_str());
}

void CObjectDataReceiver::Disconnect()
{
    object = nullptr;
    alive = nullptr;
}

} // namespace Mirren::AppEngine::GUIActions
