// The data-source tag picker: beside a text or picture frame it lists the
// theme's data sources, the catalogue of the chosen source's tags (grouped,
// described, each with its current value) and, for pictures, the weather and
// shortcut icon paths. A click puts the tag at the caret of the picker's own
// text box; every change is mirrored into the frame's box at once and a
// preview line shows the text with each tag replaced by its value.
//
// One picker exists at a time; it hides when it loses the focus and is reused
// by the next opening.
#pragma once

#include "designer/dialogs/HudBase.h"

#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>

class IniDocument;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TvtDataSource;

namespace designer {

class TFrmSelectBindDS : public TFrmPopupHudBase
{
    Q_OBJECT
public:
    using SourceList = std::function<QList<TvtDataSource *>()>;

    explicit TFrmSelectBindDS(SourceList sources, QWidget *parent = nullptr);
    ~TFrmSelectBindDS() override;

    // Tree item roles of a tag node: the description and the value shown.
    enum { DescRole = Qt::UserRole + 1, ValueRole, KindRole };

    bool isShowed = false;
    QPointer<QPlainTextEdit> mmoText;
    QPointer<QLineEdit> edt;
    QPointer<QObject> obj;
    QPointer<QObject> lastObj;

    void RefreshLang() override;
    // Takes the box (exactly one of edit and memo) and the object shown.
    void SetTarget(QLineEdit *edit, QPlainTextEdit *memo, QObject *object);
    // Fills the source list unless it still fits the theme and the object.
    void FormShow();
    void UpdateTagList(const QString &key);

    // The handlers.
    void lstDSChange();
    void tvTagClick(QTreeWidgetItem *item);
    void lboxImgItemClick(QListWidgetItem *item);
    void mmChange();
    void btAddSpaceClick();
    void btclearClick();
    void btundoClick();
    void btnFullScreenClick();
    void btnRefreshClick();

    QPlainTextEdit *mm() const { return m_mm; }
    QLabel *lbpre() const { return m_lbpre; }
    QListWidget *lstDS() const { return m_lstDS; }
    QTreeWidget *tvTag() const { return m_tvTag; }
    QListWidget *lboxImg() const { return m_lboxImg; }
    QLineEdit *edtSearch() const { return m_edtSearch; }
    QTimer *tmSearch() const { return m_tmSearch; }
    // 0: no icons, 1: weather icons, 2: the shortcut's icon.
    int imgKind() const { return m_imgKind; }
    // The anchor's left edge kept for Full Screen.
    int anchorX = -1;

protected:
    void showEvent(QShowEvent *event) override;
    void FormDeactivate() override;

private:
    TvtDataSource *selectedSource() const;
    IniDocument *catalogueOf(const QString &typeName);
    void fillIcons(TvtDataSource *source);
    void insertAtCaret(const QString &text);

    SourceList m_sources;
    QMap<QString, std::shared_ptr<IniDocument>> iniList;
    bool m_silenced = false;
    int m_imgKind = 0;

    QPlainTextEdit *m_mm = nullptr;
    QLabel *m_lbpre = nullptr;
    QPushButton *m_btclear = nullptr;
    QPushButton *m_btAddSpace = nullptr;
    QPushButton *m_btundo = nullptr;
    QListWidget *m_lstDS = nullptr;
    QTreeWidget *m_tvTag = nullptr;
    QListWidget *m_lboxImg = nullptr;
    QLineEdit *m_edtSearch = nullptr;
    QTimer *m_tmSearch = nullptr;
    QLabel *m_lblDS = nullptr;
    QLabel *m_lbTag = nullptr;
    QPushButton *m_btnFullScreen = nullptr;
    QPushButton *m_btnRefresh = nullptr;
};

// Opens the picker for the box (an edit or a memo) of a frame showing the
// object. With an anchor the picker stands left of it over the work area's
// height; without one it keeps its place.
TFrmSelectBindDS *ShowSelectBindDS(QWidget *anchor, QLineEdit *edit, QPlainTextEdit *memo, QObject *object,
                                   const TFrmSelectBindDS::SourceList &sources);
// The picker while it exists.
TFrmSelectBindDS *FrmSelectBindDS();

} // namespace designer
