// Reading and writing the layout document ("layout.jui" and its sub-layouts).
//
// Children are listed front-most first. The reader adds them last to first,
// so the first element ends up in front; the writer walks them from the
// front-most, so a load followed by a save keeps the order.
#include "themes/ThemeLoader.h"

#include "datasources/DataSource.h"
#include "foundation/JsonRoutines.h"
#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtViewPager.h"
#include "scene/kinds/WallpaperAttr.h"
#include "scene/lua/LuaObject.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QFileInfo>

#include <exception>

using namespace vt::scene;
using vt::ui::Control;

namespace {

QString memberText(JsonNode *nd, const char *name)
{
    JsonNode *m = nd ? nd->find(QString::fromLatin1(name)) : nullptr;
    return m ? m->toText() : QString();
}

// The type of an entry: the member name of a named entry, else "type".
QString entryType(JsonNode *entry)
{
    JsonNode *parent = entry->parent();
    if (parent && parent->isObject() && !entry->name().isEmpty())
        return entry->name();
    return memberText(entry, "type").trimmed();
}

// Where the children of a control go: a 3D layer holds them in its content.
Control *childHost(Control *c)
{
    if (auto *l3d = qobject_cast<TVtLayer3D *>(c))
        return l3d->Content() ? static_cast<Control *>(l3d->Content()) : c;
    return c;
}

bool isLocalPath(const QString &path)
{
    return !path.contains(QLatin1String("://"));
}

} // namespace

void TThemeLoader::LoadJUI(const QString &aJUIFile, QObject *AOwner, Control *aParent)
{
    m_layoutFile = aJUIFile;
    std::unique_ptr<JsonNode> doc;
    if (!QFileInfo(aJUIFile).isFile()) {
        report(aJUIFile, QStringLiteral("the layout file is missing; the theme shows one empty page"));
    } else {
        QString error;
        doc = JsonNode::loadFile(aJUIFile, &error);
        if (!doc)
            report(aJUIFile, error.isEmpty() ? QStringLiteral("the layout is no valid JSON") : error);
        else if (!doc->isObject()) {
            report(aJUIFile, QStringLiteral("the layout is no JSON object"));
            doc.reset();
        }
    }
    if (!doc)
        doc = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    try {
        LoadAttr(doc.get());
        JsonNode *script = doc->find(QStringLiteral("script"));
        if (script)
            m_scriptMember = script->clone();
        LoadScript(script, AOwner);
        LoadDataSources(doc->find(QStringLiteral("dataSource")), AOwner);
        JsonNode *layout = doc->find(QStringLiteral("layout"));
        if (!layout || !layout->isObject())
            layout = doc->addObject(QStringLiteral("layout"));
        LoadWallpaperAttr(imgWp, layout);
        vp->setParentControl(aParent);
        vp->setAlign(vt::ui::AlignLayout::Client);
        vp->setVisible(true);
        LoadPages(layout, AOwner, aParent);
        LoadActions(doc->find(QStringLiteral("actions")), AOwner);
        LoadSettings(doc->find(QStringLiteral("setting")), AOwner);
    } catch (const std::exception &e) {
        report(aJUIFile, QStringLiteral("reading stopped: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        report(aJUIFile, QStringLiteral("reading stopped by an error"));
    }
}

void TThemeLoader::LoadAttr(JsonNode *nd)
{
    FOnLoad = memberText(nd, "onLoad");
    FOnBeforeLoad = memberText(nd, "onBeforeLoad");
}

void TThemeLoader::LoadDataSources(JsonNode *aJs, QObject *AOwner)
{
    if (!aJs || !aJs->isContainer())
        return;
    for (int i = 0; i < aJs->count(); ++i)
        LoadDataSourceItem(aJs->at(i), AOwner);
}

void TThemeLoader::LoadDataSourceItem(JsonNode *aJs, QObject *AOwner)
{
    if (!aJs || !aJs->isObject())
        return;
    const QString type = entryType(aJs);
    const QString name = memberText(aJs, "name");
    if (type.isEmpty() || name.isEmpty()) {
        report(m_layoutFile, QStringLiteral("a data source without type or name is left out"));
        return;
    }
    QObject *obj = KindRegistry::Create(type, AOwner);
    auto *ds = qobject_cast<TvtDataSource *>(obj);
    if (!ds) {
        delete obj;
        report(m_layoutFile, QStringLiteral("data source \"%1\": unknown type \"%2\"; it is left out").arg(name, type));
        return;
    }
    ds->SetName(name);
    ds->IsEditMode = FIsEditMode;
    m_ownedSources << ds;
    if (YObjectBase *yo = GetYObjectBase(ds)) {
        yo->IsEditMode = FIsEditMode;
        yo->LoadAttr(aJs);
        ds->InitFinished();
        const QString key = ds->objectName().toLower();
        YObjList.insert(key, ds);
        YCmdList.insert(key, yo);
        VtdsList.insert(key, ds);
    }
}

void TThemeLoader::LoadPages(JsonNode *aJs, QObject *AOwner, Control *aParent)
{
    Q_UNUSED(aParent);
    struct Finally {
        TThemeLoader *self;
        ~Finally()
        {
            if (self->vp) {
                self->vp->SetPageIndex(CurThemeInfo().defaultPage);
                self->vp->AdjustSize();
            }
        }
    } finally{this};
    JsonNode *pages = aJs->find(QStringLiteral("pages"));
    if (!pages || !pages->isObject())
        pages = aJs->addObject(QStringLiteral("pages"));
    if (pages->count() == 0)
        pages->addObject(QStringLiteral("page1"));
    for (int i = 0; i < pages->count(); ++i) {
        JsonNode *member = pages->at(i);
        TvtPage *page = (i == 0 && vp->PageCount() > 0) ? vp->Pages().first() : vp->AddPage();
        page->setName(member->name());
        if (member->isObject()) {
            LoadWallpaperAttr(page, member);
            LoadPage(member, AOwner, page);
        }
    }
}

void TThemeLoader::LoadPage(JsonNode *aJs, QObject *AOwner, Control *aParent)
{
    JsonNode *controls = aJs->find(QStringLiteral("controls"));
    if (!controls || !controls->isContainer())
        return;
    for (int i = controls->count() - 1; i >= 0; --i)
        LoadYObject(controls->at(i), AOwner, aParent, 1);
}

void TThemeLoader::LoadYObject(JsonNode *aJs, QObject *AOwner, Control *aParent, int depth)
{
    if (!aJs || !aJs->isObject())
        return;
    if (depth > MaxLayoutDepth) {
        report(m_layoutFile,
               QStringLiteral("objects are nested deeper than %1 levels; the deeper ones are left out").arg(MaxLayoutDepth));
        return;
    }
    const QString type = entryType(aJs);
    const QString name = memberText(aJs, "name");
    if (type.isEmpty() || name.isEmpty()) {
        report(m_layoutFile, QStringLiteral("an object without type or name is left out"));
        return;
    }
    QObject *obj = KindRegistry::Create(type, AOwner);
    auto *c = qobject_cast<Control *>(obj);
    if (!c) {
        delete obj;
        report(m_layoutFile, QStringLiteral("object \"%1\": unknown type \"%2\"; it is left out").arg(name, type));
        return;
    }
    c->setName(name);
    c->setParentControl(aParent);
    if (YObjectBase *yo = GetYObjectBase(c)) {
        yo->IsEditMode = FIsEditMode;
        yo->LoadAttr(aJs);
        yo->LoadConfig();
        const QString key = c->name().toLower();
        YObjList.insert(key, c);
        YCmdList.insert(key, yo);
        if (!FIsEditMode && L)
            c->LuaRegObj(L, c, KindRegistry::TypeNameOf(c), c->name());
    }
    const QString src = memberText(aJs, "src");
    if (!src.trimmed().isEmpty() && isLocalPath(src) && !QFileInfo(FullPath(src)).isFile())
        report(m_layoutFile, QStringLiteral("object \"%1\": picture \"%2\" not found").arg(name, src));
    JsonNode *kids = aJs->find(QStringLiteral("controls"));
    if (kids && kids->isContainer()) {
        Control *host = childHost(c);
        for (int i = kids->count() - 1; i >= 0; --i)
            LoadYObject(kids->at(i), AOwner, host, depth + 1);
        if (auto *l3d = qobject_cast<TVtLayer3D *>(c))
            l3d->Loaded();
    }
}

void TThemeLoader::LoadActions(JsonNode *nd, QObject *AOwner)
{
    Actions.clear();
    if (!nd || !nd->isObject())
        return;
    for (int i = 0; i < nd->count(); ++i) {
        auto action = std::make_unique<TYAction>(AOwner, nd->at(i)->name());
        action->LoadAction(nd->at(i));
        Actions.push_back(std::move(action));
    }
}

void TThemeLoader::LoadSettings(JsonNode *aJs, QObject *AOwner)
{
    if (aJs && aJs->isObject())
        LoadSettingPages(*aJs, AOwner);
    else
        ClearSettingPages();
}

// ---- writing ----------------------------------------------------------------

void TThemeLoader::SaveAttr(JsonNode *nd) const
{
    if (!FOnLoad.isEmpty())
        nd->addString(QStringLiteral("onLoad"), FOnLoad);
    if (!FOnBeforeLoad.isEmpty())
        nd->addString(QStringLiteral("onBeforeLoad"), FOnBeforeLoad);
}

void TThemeLoader::SaveActions(JsonNode *nd) const
{
    for (const auto &a : Actions)
        a->SaveAction(nd);
}

std::unique_ptr<JsonNode> TThemeLoader::BuildLayoutDocument() const
{
    auto doc = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    SaveAttr(doc.get());
    // Kept as it was read: a theme with its own script type or file must not
    // change by a save.
    if (m_scriptMember)
        doc->append(m_scriptMember->clone());
    JsonNode *layout = doc->addObject(QStringLiteral("layout"));
    SaveWallpaperAttr(imgWp, layout);
    JsonNode *pages = layout->addObject(QStringLiteral("pages"));
    if (vp)
        for (TvtPage *page : vp->Pages()) {
            JsonNode *p = pages->addObject(page->name());
            SaveWallpaperAttr(page, p);
            JsonNode *arr = p->addArray(QStringLiteral("controls"));
            const QList<Control *> kids = page->controls();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                SaveYObject(*it, arr);
        }
    JsonNode *ds = doc->addArray(QStringLiteral("dataSource"));
    for (const QPointer<TvtDataSource> &d : m_ownedSources)
        if (d)
            SaveYObject(d, ds);
    SaveSettingPages(*doc);
    SaveActions(doc.get());
    return doc;
}

void TThemeLoader::SaveYObject(QObject *aCom, JsonNode *aParentArray) const
{
    SaveYObjectAt(aCom, aParentArray, 1);
}

void TThemeLoader::SaveYObjectAt(QObject *aCom, JsonNode *aParentArray, int depth) const
{
    if (!aCom || !aParentArray || depth > MaxLayoutDepth)
        return;
    YObjectBase *yo = GetYObjectBase(aCom);
    if (!yo)
        return;
    JsonNode *n = aParentArray->addObject(QString());
    n->addString(QStringLiteral("type"), KindRegistry::WriterName(KindRegistry::TypeNameOf(aCom)));
    yo->SavePropertys(n);
    // "type", "name", the attributes, "action", "controls".
    const int ni = n->indexOfName(QStringLiteral("name"));
    if (ni < 0)
        n->insert(1, std::make_unique<JsonNode>(JsonNode::Kind::String, QStringLiteral("name")))
            ->setString(aCom->objectName());
    else if (ni != 1)
        n->insert(1, n->take(ni));
    const int ai = n->indexOfName(QStringLiteral("action"));
    if (ai >= 0)
        n->append(n->take(ai));
    n->remove(QStringLiteral("controls"));
    if (auto *c = qobject_cast<Control *>(aCom)) {
        const QList<Control *> kids = childHost(c)->controls();
        if (!kids.isEmpty()) {
            JsonNode *arr = n->addArray(QStringLiteral("controls"));
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                SaveYObjectAt(*it, arr, depth + 1);
        }
    }
}

bool TThemeLoader::SaveTheme(QString *error)
{
    if (!CurThemeInfo().SaveToFile(CurThemePath() + QStringLiteral("theme.vnt"), error))
        return false;
    const QString file = CurThemePath() + (CurLayoutFileName.isEmpty() ? QStringLiteral("layout.jui") : CurLayoutFileName);
    return BuildLayoutDocument()->saveFile(file, error);
}
