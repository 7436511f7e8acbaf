// The property panel's frames, in the panel's fixed order (which is also
// their top-to-bottom order in the Property tab), and the effect frames in
// the Effect tab's order (which is also the order of "Add Effect...").
//
// Every frame is rows of the row builder (the context-menu editor adds its
// item list above its rows); the command frames are in the table with
// their caption, whether they start expanded and the commands they apply
// to, and are the action editor's.
#pragma once

#include "designer/frames/FrameBases.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vt::frames {

struct TFrameClass
{
    QString name;      // the frame's class name ("TfmPos")
    QString caption;   // English caption (the frame may name another per object)
    bool expanded;     // starts expanded
    std::function<TFmPropBase *()> create;
};

// The property frames, in the panel's order: the object frames, then the
// command frames the action editor registers.
const std::vector<TFrameClass> &PropertyFrameClasses();
// The command frames, each with its maker; registered once at start, before
// the first panel is made (the action editor's InstallActionEditor).
void RegisterCommandFrames(std::vector<TFrameClass> frames);
// The 16 effect frames, all expanded; TFmEfBase frames.
const std::vector<TFrameClass> &EffectFrameClasses();
// The registered effect class of each effect frame, in the same order
// ("TGlowEffect" ... "TWaveEffect").
const QStringList &EffectClassOrder();
// The menu text of an effect class: its name without the leading letter and
// without its first "Effect" ("TInnerGlowEffect" gives "InnerGlow").
QString EffectMenuText(const QString &className);

} // namespace vt::frames
