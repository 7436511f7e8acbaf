#pragma once
// The theme gallery: every installed theme as a thumbnail with its title in
// a grid (newest first), the selected theme's preview picture, title, author
// and type, and the buttons to apply it, pack it into a package, remove it,
// install a package, make a theme from a video or a web address and open the
// download page. For a video theme the video panel sets its mute, volume and
// play speed: written to section "Theme" of the theme's config.ini at once
// (through the current theme's store when it is the current theme) and
// applied to the playing video.
//
// Thumbnails are made on a worker thread and cached in "Preview" of the cache
// folder; the grid shows a stand-in picture until each arrives. A desktop or
// web theme without a picture of its own gets one of its first frame
// (FirstFrame.h).
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class GalleryGrid;
class IniStore;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;
class SwitchButton;
class TFrmVTMain;
class FirstFrameMaker;
class ThumbnailWorker;

class TFrmChangeTheme : public QDialog
{
    Q_OBJECT
public:
    // One listed theme.
    struct Entry
    {
        QString folderName;
        QString folderPath; // ends with "/"
        QString name;
        QString author;
        int themeType = 0;
    };

    // mainForm: the runtime's main form, which switches the theme and owns
    // the playing video (null: Apply does nothing).
    explicit TFrmChangeTheme(TFrmVTMain *mainForm, QWidget *parent = nullptr);
    ~TFrmChangeTheme() override;

    // The gallery that is open, null when none is.
    static TFrmChangeTheme *openGallery();
    // A thumbnail made elsewhere (the web wallpaper's picture of its page)
    // takes the place of the theme's.
    void showThumbnail(const QString &folderName, const QImage &thumbnail) { onThumbnail(folderName, thumbnail); }

    // Removes a theme folder with everything in it: only a folder directly
    // under Themes named by one path component, never a link (nor anything a
    // link leads to). False, with the reason in *error, when refused or when
    // the folder could not be removed whole.
    static bool RemoveThemeFolder(const QString &folderName, QString *error = nullptr);

    void RefreshLang();
    // Rebuilds the list (every caller passes an empty keyword: all themes).
    void UpdateList(const QString &keyword = QString());

    // The handlers.
    void dgSelectCell(int index);
    void btApplyClick();
    void btOKClick();
    void btCancelClick();
    void btDownClick();
    void btPackClick();
    void btRemoveClick();
    void btImportClick();
    void btResetClick();
    void btURLClick();
    void btVideoClick();
    void swMuteClick();
    void tbVChange();
    void tbpsChange();
    void tmspeedTimer();

    // The listed themes in grid order and the selected one (-1: none).
    const QList<Entry> &themes() const { return mThemeList; }
    int selectedIndex() const { return m_selected; }
    const Entry *curTi() const;
    // The package the last Pack wrote (tests).
    QString lastPackage() const { return m_lastPackage; }
    // Whether thumbnails are still being made.
    bool isMakingThumbnails() const;

    GalleryGrid *dg = nullptr;
    QLabel *imgPreview = nullptr;
    QLabel *lbt = nullptr;
    QLabel *lba = nullptr;
    QLabel *lbtype2 = nullptr;
    QPushButton *btPack = nullptr;
    QPushButton *btRemove = nullptr;
    QWidget *plVideoset = nullptr;
    SwitchButton *swMute = nullptr;
    QSlider *tbV = nullptr;
    QSlider *tbps = nullptr;
    QPushButton *btReset = nullptr;
    QPushButton *btApply = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
    QPushButton *btVideo = nullptr;
    QPushButton *btURL = nullptr;
    QPushButton *btImport = nullptr;
    QPushButton *btDown = nullptr;
    QTimer *tmspeed = nullptr;
    QLabel *lbTitleCaption = nullptr;
    QLabel *lbAuthorCaption = nullptr;
    QLabel *lbTypeCaption = nullptr;
    QLabel *lbMute = nullptr;
    QLabel *lbV = nullptr;
    QLabel *lbps = nullptr;

Q_SIGNALS:
    // A thumbnail made by the worker took its place in the grid.
    void thumbnailShown(const QString &folderName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void buildForm();
    void onThumbnail(const QString &folderName, const QImage &thumbnail);
    void refreshVideoLabels();
    void showGlobalMute();
    void fillVideoPanel(const Entry &entry);
    // The store of the theme's config.ini: the current theme's store when
    // the theme is the current one, else a store of its own.
    IniStore &storeOf(const Entry &entry);
    void showPreview(const Entry &entry);

    TFrmVTMain *m_main = nullptr;
    QList<Entry> mThemeList;
    int m_selected = -1;
    bool IsIniting = false;
    bool m_fillingPanel = false; // the video panel's "tag" 1
    std::unique_ptr<ThumbnailWorker> m_worker;
    std::unique_ptr<FirstFrameMaker> m_frames;
    std::unique_ptr<IniStore> m_otherStore;
    QString m_lastPackage;
};
