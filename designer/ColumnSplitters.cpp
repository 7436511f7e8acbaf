#include "designer/ColumnSplitters.h"

#include "foundation/IniStore.h"

#include <QSplitter>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace designer {

namespace {

const char *const SplitterSection = "Designer";

QList<int> sizesFromText(const QString &text, int count)
{
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 100000)
            return {};
        out << v;
    }
    return out.size() == count ? out : QList<int>();
}

QString sizesToText(const QList<int> &sizes)
{
    QStringList parts;
    for (int v : sizes)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

} // namespace

QList<int> DefaultColumnWidths(int total, int panelMinimum)
{
    // The tree and the property panel get what their rows need; the canvas
    // takes the rest and never less than half.
    const int left = std::clamp(total / 7, 200, 280);
    int right = std::clamp(std::max(panelMinimum, total / 5), 380, 440);
    // A small window keeps half of its width for the canvas.
    right = std::max(0, std::min(right, total - left - total / 2));
    return {left, total - left - right, right};
}

TColumnSplitters::TColumnSplitters(QSplitter *columns, QSplitter *rightRows, QSplitter *leftRows,
                                   QSplitter *centreRows, QObject *parent)
    : QObject(parent), m_splMain(columns), m_sptBottom(rightRows), m_leftSplit(leftRows), m_designSplit(centreRows),
      m_save(new QTimer(this))
{
    // Shares of the width until the columns are placed.
    m_splMain->setStretchFactor(0, 1);
    m_splMain->setStretchFactor(1, 4);
    m_splMain->setStretchFactor(2, 1);
    m_save->setSingleShot(true);
    m_save->setInterval(500);
    connect(m_save, &QTimer::timeout, this, [this] { Save(); });
    // What the author moves is kept, a moment after the last move.
    for (QSplitter *sp : {m_splMain, m_sptBottom, m_leftSplit, m_designSplit})
        connect(sp, &QSplitter::splitterMoved, this, [this] {
            if (!m_placed)
                return;
            m_byDefault = false;
            m_save->start();
        });
}

void TColumnSplitters::Place()
{
    // Not yet laid out: widths computed now would squeeze the canvas.
    if (!m_splMain->isVisible() || m_splMain->width() < 600)
        return;
    m_placed = true;
    // From now on only the canvas grows with the window: the side columns
    // keep the width the author gave them.
    m_splMain->setStretchFactor(0, 0);
    m_splMain->setStretchFactor(1, 1);
    m_splMain->setStretchFactor(2, 0);
    const struct
    {
        QSplitter *splitter;
        const char *key;
    } all[] = {{m_splMain, "Columns"}, {m_sptBottom, "RightRows"}, {m_leftSplit, "LeftRows"},
               {m_designSplit, "CentreRows"}};
    for (const auto &one : all) {
        const QList<int> stored = sizesFromText(
            ReadSettingStr(QString::fromLatin1(SplitterSection), QString::fromLatin1(one.key), QString()),
            one.splitter->count());
        int sum = 0;
        for (int v : stored)
            sum += v;
        if (sum > 0) {
            one.splitter->setSizes(stored);
        } else if (one.splitter == m_splMain) {
            m_byDefault = true;
            PlaceDefaultColumns();
        }
    }
}

void TColumnSplitters::PlaceDefaultColumns()
{
    const int panelMinimum = panelMinimumWidth ? panelMinimumWidth() : 0;
    m_splMain->setSizes(DefaultColumnWidths(m_splMain->width(), panelMinimum));
}

void TColumnSplitters::Save()
{
    if (!m_placed)
        return;
    WriteSettingStr(QString::fromLatin1(SplitterSection), QStringLiteral("Columns"), sizesToText(m_splMain->sizes()),
                    QString(), true);
    // The log's height counts while it is open; folded, the one it had.
    QList<int> rows = m_sptBottom->sizes();
    const int logHeight = foldedLogHeight ? foldedLogHeight() : -1;
    if (logHeight >= 0 && rows.size() == 2) {
        const int total = rows[0] + rows[1];
        rows = {std::max(0, total - logHeight), logHeight};
    }
    WriteSettingStr(QString::fromLatin1(SplitterSection), QStringLiteral("RightRows"), sizesToText(rows), QString(),
                    true);
    WriteSettingStr(QString::fromLatin1(SplitterSection), QStringLiteral("LeftRows"),
                    sizesToText(m_leftSplit->sizes()), QString(), true);
    WriteSettingStr(QString::fromLatin1(SplitterSection), QStringLiteral("CentreRows"),
                    sizesToText(m_designSplit->sizes()), QString(), true);
}

} // namespace designer
