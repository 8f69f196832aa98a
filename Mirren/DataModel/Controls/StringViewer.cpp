// The read-only string binding: the text and description of the bound string, and the change
// event that fires only when what the viewer shows changes.
#include "Mirren/DataModel/Controls/StringViewer.h"

#include "Mirren/DataModel/StringInfo.h"

#include <cstring>

namespace Mirren::DataModel::Controls
{

namespace
{

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// The description every unbound viewer answers: no name, no default text. Never changed.
const Objects::IConstStringInfo& GetUnboundInfo()
{
    static const Objects::CStringInfo unboundInfo;
    return unboundInfo;
}

} // namespace

CBaseStringViewer::CBaseStringViewer(ConstString* string)
    : changeListener(this, &CBaseStringViewer::OnStringChanged)
{
    Connect(string);
}

CBaseStringViewer::~CBaseStringViewer()
{
    if (string != nullptr)
        string->GetValueChangedEvent().RemoveListener(changeListener);
}

void CBaseStringViewer::Connect(ConstString* newString)
{
    // Valid until the previous string changes, which nothing does before the comparison below.
    const char* previousText = "";
    if (string != nullptr)
    {
        string->GetValueChangedEvent().RemoveListener(changeListener);
        previousText = TextOrEmpty(string->GetValue());
    }
    string = newString;
    if (string == nullptr)
        return;
    string->GetValueChangedEvent().AddListener(changeListener);
    if (std::strcmp(TextOrEmpty(string->GetValue()), previousText) != 0)
        textChanged.Notify();
}

const char* CBaseStringViewer::GetValue() const
{
    return string != nullptr ? string->GetValue() : nullptr;
}

const Objects::IConstStringInfo& CBaseStringViewer::GetInfo() const
{
    return string != nullptr ? string->GetInfo() : GetUnboundInfo();
}

const Objects::IConstStringInfo& CBaseStringViewer::GetConstInfo() const
{
    return GetInfo();
}

const char* CBaseStringViewer::GetValueAsText() const
{
    if (string != nullptr)
        return string->GetValueAsText();
    char* const empty = new char[1];
    empty[0] = '\0';
    return empty;
}

} // namespace Mirren::DataModel::Controls
