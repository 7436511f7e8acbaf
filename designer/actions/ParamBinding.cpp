/*
 * Moves one value between a control and a key of a command's parameter dictionary, with a
 * TParamRow saying how. Both directions look up the control's Qt member by the row's form first
 * and give up when it is missing; the form then picks the conversion. Reading and writing parse
 * the row's default text in the same way, so an absent key shows the very value that counts as the
 * default when it is stored.
 */
#include "designer/actions/ParamBinding.h"

#include "designer/frames/Bindings.h"
#include "foundation/ValueText.h"
#include "scene/Actions.h"

#include <QSignalBlocker>
#include <QWidget>

#include <cmath>

namespace designer::actions {

using namespace vt::scene;

QString ParamMember(TParamForm form)
{
    switch (form) {
    case TParamForm::Float:
    case TParamForm::Int: return QStringLiteral("Value");
    case TParamForm::Bool: return QStringLiteral("IsChecked");
    case TParamForm::Text: return QStringLiteral("Text");
    case TParamForm::Index:
    case TParamForm::Choice: return QStringLiteral("ItemIndex");
    }
    return QString();
}

bool ReadParam(const TParamRow &row, const TextDictionary *dict, QWidget *control)
{
    const QMetaProperty member = vt::frames::TBindingsList::ControlMember(control, ParamMember(row.form));
    if (!member.isValid())
        return false;
    QVariant v;
    switch (row.form) {
    case TParamForm::Float:
        v = double(GetDicFloat(dict, row.key, StrToSingleDef(row.def, 0)));
        break;
    case TParamForm::Int:
        // The offset comes off here and goes back on in WriteParam: with offset 1, a stored 5 is
        // shown as 4, and 4 is stored as 5 again.
        v = double(GetDicInt(dict, row.key, StrToIntDefEx(row.def, 0)) - row.offset);
        break;
    case TParamForm::Bool:
        v = GetDicBool(dict, row.key, StrToBoolDefEx(row.def, false));
        break;
    case TParamForm::Text:
        v = GetDicStr(dict, row.key, row.def);
        break;
    case TParamForm::Index: {
        const int stored = GetDicInt(dict, row.key, StrToIntDefEx(row.def, 0));
        const int count = control->property("count").toInt();
        int index = stored - row.offset;
        // The list must be filled before this runs, since an empty one puts every index out of
        // range. With offset 1 and three entries, a stored 3 selects index 2, while a stored 4
        // gives 3 and falls back to row.unreadable.
        if (index < 0 || index >= count)
            index = row.unreadable;
        v = index;
        break;
    }
    case TParamForm::Choice:
        v = IndexOfText(row.choices, GetDicStr(dict, row.key, row.def));
        break;
    }
    // Without the block, showing a stored value would look like an edit to whatever listens to the
    // control.
    const QSignalBlocker block(control);
    return member.write(control, v);
}

bool WriteParam(const TParamRow &row, TextDictionary *dict, const QWidget *control)
{
    const QMetaProperty member = vt::frames::TBindingsList::ControlMember(control, ParamMember(row.form));
    if (!member.isValid() || !dict)
        return false;
    const QVariant v = member.read(control);
    switch (row.form) {
    case TParamForm::Float:
        SetDicFloat(dict, row.key, float(v.toDouble()), StrToSingleDef(row.def, 0));
        break;
    case TParamForm::Int:
        // Truncation comes before the offset: 2.9 with offset 1 is stored as 3.
        SetDicInt(dict, row.key, int(std::trunc(v.toDouble())) + row.offset, StrToIntDefEx(row.def, 0));
        break;
    case TParamForm::Bool:
        SetDicBool(dict, row.key, v.toBool(), StrToBoolDefEx(row.def, false));
        break;
    case TParamForm::Text:
        SetDicStr(dict, row.key, v.toString(), row.def);
        break;
    case TParamForm::Index:
        SetDicInt(dict, row.key, v.toInt() + row.offset, StrToIntDefEx(row.def, 0));
        break;
    case TParamForm::Choice: {
        const int index = v.toInt();
        // The range test also guards choices.at(), which must not get an index outside the list.
        if (index < 0 || index >= row.choices.size())
            dict->remove(row.key);
        else
            SetDicStr(dict, row.key, row.choices.at(index), row.def);
        break;
    }
    }
    return true;
}

} // namespace designer::actions
