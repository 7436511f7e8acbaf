/*
 * Turns the members of a layout's "setting" object into pages and items, and back. Captions and
 * item names travel as member names, not as values, in both directions. LoadSettingPages empties
 * the shared list and CreateSettingPage refills it; SaveSettingPages walks the same list through
 * WriteTo and SaveAttr. The list has no lock, so its callers must keep to one thread.
 */
#include "themes/SettingPage.h"

#include "foundation/EditMode.h"
#include "foundation/JsonRoutines.h"
#include "platform/json/JsonNode.h"
#include "themes/ThemeInfo.h"

void TSettingItem::LoadAttr(const JsonNode &nd)
{
    LoadPublishedProperties(this, nd);
    // Set after the properties, so the member's name wins over a "Name" value inside it.
    if (!nd.name().isEmpty())
        Name = nd.name();
}

void TSettingItem::SaveAttr(JsonNode &nd) const
{
    // The runtime leaves out empty texts; the designer also every default.
    const bool designer = IsDesignerBuild();
    // The last argument is the value left out: an "edit" item gets no "itemType" from the
    // designer, while the runtime writes it.
    SetJsonStr(&nd, QStringLiteral("itemType"), ItemType, designer ? QStringLiteral("edit") : QString());
    SetJsonStr(&nd, QStringLiteral("caption"), Caption, designer ? QStringLiteral("The Caption") : QString());
    SetJsonStr(&nd, QStringLiteral("hint"), Hint, QString());
    SetJsonStr(&nd, QStringLiteral("value"), Value, QString());
}

TSettingPage::TSettingPage(QObject *owner) : m_owner(owner) {}

TSettingPage::~TSettingPage() = default;

void TSettingPage::LoadAttr(JsonNode &nd)
{
    Caption = nd.name();
    IsCustom = GetJsonBool(&nd, QStringLiteral("isCustom"), false);
    Datasource = GetJsonStr(&nd, QStringLiteral("dataSource"), QString());
}

TSettingItem *TSettingPage::CreateSettingItem(const JsonNode &nd)
{
    // The page owns the item; the returned pointer survives growth of the list, since only the
    // unique_ptr moves.
    itemList.push_back(NewSettingItem(nd));
    return itemList.back().get();
}

void TSettingPage::WriteTo(JsonNode &setting) const
{
    JsonNode *page = setting.addObject(Caption);
    SetJsonStr(page, QStringLiteral("dataSource"), Datasource, QString());
    SetJsonBool(page, QStringLiteral("isCustom"), IsCustom, false);
    if (!IsCustom || itemList.empty())
        return;
    JsonNode *items = page->addObject(QStringLiteral("items"));
    for (const auto &item : itemList)
        item->SaveAttr(*items->addObject(item->Name));
}

std::vector<std::unique_ptr<TSettingPage>> &SettingPageList()
{
    static std::vector<std::unique_ptr<TSettingPage>> pages;
    return pages;
}

void ClearSettingPages()
{
    // Destroys the pages with their items, so pointers handed out by the two create functions end
    // here.
    SettingPageList().clear();
}

TSettingPage *CreateSettingPage(JsonNode &member, QObject *owner)
{
    auto page = std::make_unique<TSettingPage>(owner);
    page->LoadAttr(member);
    // Taken before the move empties page.
    TSettingPage *made = page.get();
    SettingPageList().push_back(std::move(page));
    if (made->IsCustom) {
        // Missing or non-object "items" leaves a custom page without items.
        if (const JsonNode *items = member.find(QStringLiteral("items")); items && items->isObject()) {
            for (const auto &item : items->items())
                made->CreateSettingItem(*item);
        }
    }
    return made;
}

std::unique_ptr<TSettingItem> NewSettingItem(const JsonNode &nd)
{
    auto item = std::make_unique<TSettingItem>();
    item->LoadAttr(nd);
    return item;
}

void LoadSettingPages(JsonNode &setting, QObject *owner)
{
    // Cleared before the type check, so a malformed "setting" does not leave the previous layout's
    // pages behind.
    ClearSettingPages();
    if (!setting.isObject())
        return;
    for (const auto &member : setting.items())
        CreateSettingPage(*member, owner);
}

void SaveSettingPages(JsonNode &layout)
{
    if (SettingPageList().empty())
        return;
    // Dropped whole and rebuilt, so pages no longer in the list do not linger.
    layout.remove(QStringLiteral("setting"));
    JsonNode *setting = layout.addObject(QStringLiteral("setting"));
    for (const auto &page : SettingPageList())
        page->WriteTo(*setting);
}
