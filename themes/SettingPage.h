// The user-settings pages a theme declares in the "setting" member of its
// layout: a page that shows one data source's settings, or a custom page of
// its own items. The pages of the current theme live in one program-wide
// owning list, filled when a layout is read and written back when it is saved.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class JsonNode;

class TSettingItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString ItemType MEMBER ItemType)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QString Hint MEMBER Hint)
    Q_PROPERTY(QString Value MEMBER Value)

public:
    TSettingItem() = default;

    // The properties from the members named like them, without regard to
    // case; the item's name is the name of its member in "items" (so a load
    // and a save keep every item).
    void LoadAttr(const JsonNode &nd);
    // "itemType", "caption", "hint" and "value" into nd (the item's name is
    // the member nd itself is stored under).
    void SaveAttr(JsonNode &nd) const;

    QString Name = QStringLiteral("unknown");
    QString ItemType = QStringLiteral("edit");
    QString Caption = QStringLiteral("The Caption");
    QString Hint;
    QString Value;
};

class TSettingPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(bool IsCustom MEMBER IsCustom)
    Q_PROPERTY(QString Datasource MEMBER Datasource)

public:
    // owner is the component that made the page (the theme loader); it does
    // not own the page: the program-wide list does.
    explicit TSettingPage(QObject *owner = nullptr);
    ~TSettingPage() override;

    QObject *Owner() const { return m_owner; }

    // Caption from the member's name, "isCustom" and "dataSource" from its
    // value (through the JSON readers, so the designer's reader rules apply).
    void LoadAttr(JsonNode &nd);
    // Makes an item from its member and appends it to the page's items.
    TSettingItem *CreateSettingItem(const JsonNode &nd);
    // The page as a member of "setting" (named by the caption): "dataSource"
    // and "isCustom" when they are not empty or false, and for a custom page
    // with items "items" with one member per item, named by the item's name.
    void WriteTo(JsonNode &setting) const;

    QString Caption = QStringLiteral("New Page");
    bool IsCustom = false;
    QString Datasource;
    std::vector<std::unique_ptr<TSettingItem>> itemList;

private:
    QPointer<QObject> m_owner;
};

// The pages of the current theme, in layout order.
std::vector<std::unique_ptr<TSettingPage>> &SettingPageList();
void ClearSettingPages();

// A page from one member of "setting" (its name is the caption), appended to
// SettingPageList. A custom page reads every member of its "items" in order;
// a data-source page reads no items, even when "items" is present.
TSettingPage *CreateSettingPage(JsonNode &member, QObject *owner);
// An item from one member of "items".
std::unique_ptr<TSettingItem> NewSettingItem(const JsonNode &nd);

// Clears the list, then a page per member of a layout's "setting" object.
void LoadSettingPages(JsonNode &setting, QObject *owner);
// "setting" of a layout from the list; nothing when the list is empty.
void SaveSettingPages(JsonNode &layout);
