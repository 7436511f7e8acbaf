/*
 * Turns the theme's main layout and sub-layouts into box items, and a choice among them into a
 * full theme load. InitThemeRatioList fills the box and records the current layout's index in
 * m_shown. A choice by the user goes through cbbRatioChange, which settles unsaved edits and
 * leaves a file name in m_pendingFile; the timer then runs tmdTimer, which loads that file or puts
 * the box back to m_shown. m_filling and a signal blocker keep changes made by code out of this
 * path.
 */
#include "designer/canvas/RatioBar.h"

#include "designer/tree/DesignTree.h"
#include "designer/FrmQuillmark.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/dialogs/ScreenRatio.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace designer {

// The order matters to the callers: index 0 is the main layout, which cannot be removed, and the
// last item is known by its empty file name.
QList<RRatioItem> ThemeRatioItems(const TvtThemeInfo &info, const QList<TSubLayoutInfo> &subLayouts)
{
    const QString caption = Lang(QStringLiteral("Screen ratio")) + QLatin1Char(' ');
    QList<RRatioItem> items;
    // A theme that names no ratio of its own is named by its size.
    const QString own = info.strRatio.trimmed().isEmpty() ? ScreenRatioName(info.defWidth, info.defHeight)
                                                          : info.strRatio;
    // With an untranslated caption, a 1920 by 1080 theme whose own ratio is "16:9" reads "Screen
    // ratio 16:9 (1920x1080)".
    items.append({caption + own + QStringLiteral(" (") + QString::number(info.defWidth) + QLatin1Char('x')
                      + QString::number(info.defHeight) + QLatin1Char(')'),
                  info.defRatio, QStringLiteral("layout.jui"), 46});
    // The size shown is the theme's width with the height the ratio gives, not the sub-layout's w
    // and h: width 1920 and ratio 1.6 give 1920x1200. A ratio of zero or less gives height 0
    // instead of a division by zero.
    for (const TSubLayoutInfo &sub : subLayouts) {
        // Halves go to the even neighbour.
        const double h = sub.ratio > 0 ? std::nearbyint(info.defWidth / double(sub.ratio)) : 0;
        // Named as screens are sold (21:9, not 2560:1080).
        const QString name = sub.w > 0 && sub.h > 0 ? ScreenRatioName(sub.w, sub.h) : sub.strRatio;
        items.append({caption + name + QStringLiteral(" (") + QString::number(info.defWidth)
                          + QLatin1Char('x') + QString::number(qint64(h)) + QLatin1Char(')'),
                      sub.ratio, sub.fileName, 46});
    }
    items.append({Lang(QStringLiteral("Add screen ratio")) + QStringLiteral("..."), 0, QString(), 57});
    return items;
}

// The canvas is the QObject parent and so deletes the controller; the form is held by reference
// and must outlive it.
TRatioController::TRatioController(TFrmQuillmark &form, TDesignCanvas *canvas)
    : QObject(canvas), m_form(form), m_canvas(canvas), m_tmd(new QTimer(this))
{
    m_tmd->setObjectName(QStringLiteral("tmd"));
    m_tmd->setSingleShot(true);
    m_tmd->setInterval(SwitchDelayMs);
    connect(m_tmd, &QTimer::timeout, this, &TRatioController::tmdTimer);
    connect(canvas->cbbRatio(), &QComboBox::currentIndexChanged, this, &TRatioController::cbbRatioChange);
    connect(canvas->sbtRemoveRatio(), &QToolButton::clicked, this, &TRatioController::sbtRemoveRatioClick);
}

void TRatioController::InitThemeRatioList()
{
    QComboBox *box = m_canvas->cbbRatio();
    m_filling = true;
    {
        const QSignalBlocker block(box);
        box->clear();
        for (const RRatioItem &item : ThemeRatioItems(CurThemeInfo(), SubLayoutList())) {
            box->addItem(item.text, item.fileName);
            box->setItemData(box->count() - 1, item.ratio, Qt::UserRole + 1);
        }
        // Falls back to the main layout when no item matches the current file name.
        int shown = 0;
        for (int i = 0; i < box->count(); ++i)
            if (!box->itemData(i).toString().isEmpty()
                && box->itemData(i).toString().compare(CurLayoutFileName, Qt::CaseInsensitive) == 0) {
                shown = i;
                break;
            }
        box->setCurrentIndex(shown);
        m_shown = shown;
    }
    m_canvas->sbtRemoveRatio()->setVisible(m_shown > 0);
    m_filling = false;
}

void TRatioController::cbbRatioChange(int index)
{
    // Index -1 means that the box has no current item.
    if (m_filling || !m_form.IsInitFinished() || index < 0)
        return;
    QComboBox *box = m_canvas->cbbRatio();
    // Another layout is the whole theme loaded again: edits not saved would
    // be gone without a word.
    if (!m_form.AskSaveChanges()) {
        m_filling = true;
        {
            const QSignalBlocker block(box);
            box->setCurrentIndex(m_shown);
        }
        m_filling = false;
        return;
    }
    const QString file = box->itemData(index).toString();
    if (!file.isEmpty()) {
        m_shown = index;
        m_pendingFile = file;
    } else {
        // The last item: a new ratio, or back to the layout shown.
        m_pendingFile = newRatioDialog ? newRatioDialog() : QString();
    }
    // Starting again restarts the delay, so a second choice within it replaces the first and one
    // load follows.
    m_tmd->start();
}

void TRatioController::tmdTimer()
{
    m_tmd->stop();
    // Taken and emptied in one step, so the name cannot be used by a later timeout.
    const QString file = std::exchange(m_pendingFile, QString());
    if (!file.isEmpty()) {
        m_form.LoadTheme(m_form.ThemeLoader()->CurThemeName(), file);
        return;
    }
    // No file was named, so the box still stands on the add item and goes back to the layout
    // shown.
    m_filling = true;
    {
        const QSignalBlocker block(m_canvas->cbbRatio());
        m_canvas->cbbRatio()->setCurrentIndex(m_shown);
    }
    m_filling = false;
}

void TRatioController::sbtRemoveRatioClick()
{
    QComboBox *box = m_canvas->cbbRatio();
    const int index = box->currentIndex();
    if (index < 0)
        return;
    QString text = Lang(QStringLiteral("Remove the Ratio \"%s\"?"));
    text.replace(QLatin1String("%s"), box->itemText(index));
    // Any answer but 6 leaves the file and the theme as they are.
    if (ShowMsgBox(text, 3) != 6)
        return;
    if (!m_form.AskSaveChanges())
        return;
    const QString file = box->itemData(index).toString();
    // Only a layout variant of this theme's folder goes; never the main one.
    if (index > 0 && !file.isEmpty() && !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\'))) {
        // A path that comes back equal to the bare name is not deleted.
        const QString full = ThemeFileFullPath(file);
        if (full != file)
            QFile::remove(full);
    }
    // No layout is named here, since the one shown may just have been deleted.
    m_form.LoadTheme(m_form.ThemeLoader()->CurThemeName());
}

} // namespace designer
