// The small binding between a frame's row and one key of a command's
// parameter dictionary. Every conversion of the command frames lives here:
// how a control's value is stored (numbers, two-decimal seconds, truth
// values, list positions, texts of a fixed list) and that a value equal to
// the key's default removes the key.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;
class TextDictionary;

namespace designer::actions {

enum class TParamForm {
    Float, // two decimals, whole numbers without ("0.50", "1")
    Int,   // the control's value truncated toward zero
    Bool,  // "true" or "false"
    Text,  // as typed; equal to the default (trimmed, without case) removes it
    Index, // the list position plus an offset
    Choice // the text at the list position in a fixed list; no position removes it
};

struct TParamRow
{
    QString control;          // the row's name in the frame
    QString key;              // the dictionary key
    TParamForm form = TParamForm::Text;
    QString def;              // the default, as text
    int offset = 0;           // Index, Int: stored = shown + offset
    QStringList choices;      // Choice: the stored texts by position
    int unreadable = -1;      // Index: the position shown for a value out of range
    bool renewRow = false;    // the row on the timeline shows the value
};
using TParamRows = std::vector<TParamRow>;

// The Qt member a form reads and writes on a control ("Value", "IsChecked",
// "Text", "ItemIndex").
QString ParamMember(TParamForm form);
// Shows the stored value (or the default) in the control; its signals stay
// silent. False when the control has no such member.
bool ReadParam(const TParamRow &row, const TextDictionary *dict, QWidget *control);
// Stores the control's value; false when the control has no such member.
bool WriteParam(const TParamRow &row, TextDictionary *dict, const QWidget *control);

} // namespace designer::actions
