// What a theme is, as its "theme.vnt" says: title, version, author, design
// size and ratio, pages, type (desktop scene, video or web page) and source.
// The published properties are the members of theme.vnt, in file order, so
// the designer's frames and the file share one set of names.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class JsonNode;

class TvtThemeInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString ver MEMBER ver)
    Q_PROPERTY(int verNo MEMBER verNo)
    Q_PROPERTY(QString author MEMBER author)
    Q_PROPERTY(QString authorURL MEMBER authorURL)
    Q_PROPERTY(int categories MEMBER categories)
    Q_PROPERTY(QString tags MEMBER tags)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(int pageCount MEMBER pageCount)
    Q_PROPERTY(int defaultPage MEMBER defaultPage)
    Q_PROPERTY(int width MEMBER defWidth)
    Q_PROPERTY(int height MEMBER defHeight)
    Q_PROPERTY(QString ratio MEMBER strRatio)
    Q_PROPERTY(bool pageScroll MEMBER pageScroll)
    Q_PROPERTY(int themeType MEMBER themeType)
    Q_PROPERTY(QString src MEMBER src)

public:
    enum ThemeType { DesktopScene = 0, Video = 1, WebPage = 2 };
    static constexpr int DefaultWidth = 1024;
    static constexpr int DefaultHeight = 768;

    explicit TvtThemeInfo(QObject *owner = nullptr);

    // Every member back to its default; the folder fields and the date empty.
    void Clear();
    // Clear, then read the file when it exists. A width or height that is
    // not positive takes its default, so the ratio and the scale never divide
    // by zero. False when the file is missing or is no JSON object (the
    // reason in *error); the defaults stay then.
    bool Init(const QString &afn, QString *error = nullptr);
    // The published properties from the members of the same names.
    void LoadAttr(const JsonNode &js);
    // Every published property into the object: an existing member takes the
    // value, a missing one is appended.
    void SaveAttr(JsonNode &js) const;
    // theme.vnt as a new JSON object, UTF-8 with a byte-order mark, indented,
    // written atomically.
    bool SaveToFile(const QString &path, QString *error = nullptr) const;

    // Stored in theme.vnt.
    QString name = QStringLiteral("newTheme");
    QString ver = QStringLiteral("1.0.0");
    int verNo = 100;
    QString author;
    QString authorURL;
    int categories = 0;
    QString tags;
    QString description;
    int pageCount = 1;
    int defaultPage = 0;
    int defWidth = DefaultWidth;
    int defHeight = DefaultHeight;
    QString strRatio;
    bool pageScroll = false;
    int themeType = DesktopScene;
    QString src;

    // Not stored.
    QDateTime dt;         // modification time of the file read
    QString folderName;   // name of the folder that holds the file
    QString folderPath;   // that folder, with a trailing "/"
    float defRatio = 4.0f / 3.0f; // design width / design height
    int curHeight = DefaultHeight; // of the layout being shown or edited
    float curRatio = 4.0f / 3.0f;
    QString curStrRatio;
    int iRatio = 0;
};

// Sets the published (Q_PROPERTY) properties of target from the members of a
// JSON object whose names match without regard to case; a later duplicate
// member wins. Texts take any value as text, integers and truth values are
// read from the member's text ("1920", 1920.4, "true", 1, -1), and a member
// that does not fit its property leaves the property as it was.
void LoadPublishedProperties(QObject *target, const JsonNode &object);
