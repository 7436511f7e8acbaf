// Reading and writing the layout document ("layout.jui" and its sub-layouts).
//
// Children are listed front-most first. The reader adds them last to first,
// so the first element ends up in front; the writer walks them from the
// front-most, so a load followed by a save keeps the order.
#include "themes/ThemeLoader.h"

#include "datasources/DataSource.h"
#include "foundation/DebugLog.h"
#include "foundation/JsonRoutines.h"
#include "foundation/Paths.h"
#include "foundation/EditMode.h"
#include "platform/json/JsonMerge.h"
#include "platform/json/JsonNode.h"
#include "platform/os/AtomicFile.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtViewPager.h"
#include "scene/kinds/WallpaperAttr.h"
#include "scene/lua/LuaObject.h"
#include "themes/DesignerHooks.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

using namespace vt::scene;
using vt::ui::Control;

namespace {

// Gives the empty string both for a null node and for an absent member, so callers need one
// isEmpty() test and cannot tell "missing" from "empty".
QString memberText(JsonNode *nd, const char *name)
{
    JsonNode *m = nd ? nd->find(QString::fromLatin1(name)) : nullptr;
    return m ? m->toText() : QString();
}

// The type of an entry: the member name of a named entry, else "type".
QString entryType(JsonNode *entry)
{
    // The name wins over a "type" member when the entry sits in an object: "Label": {"type":
    // "Image"} has the type "Label". An entry in an array fails the test for an object parent and
    // falls through to its own "type".
    JsonNode *parent = entry->parent();
    if (parent && parent->isObject() && !entry->name().isEmpty())
        return entry->name();
    return memberText(entry, "type").trimmed();
}

// Where the children of a control go: a 3D layer holds them in its content.
Control *childHost(Control *c)
{
    // Reader and writer both go through here, so children are looked for in the host they were put
    // in. A layer without content serves as the host itself.
    if (auto *l3d = qobject_cast<TVtLayer3D *>(c))
        return l3d->Content() ? static_cast<Control *>(l3d->Content()) : c;
    return c;
}

// A path with "://" in it counts as not local, which exempts it from the test for a missing
// picture file in LoadYObject.
bool isLocalPath(const QString &path)
{
    return !path.contains(QLatin1String("://"));
}

} // namespace

// Reads one layout into the scene and does not give up on a bad file: a refused, missing or
// malformed layout goes on as an empty object, from which LoadPages still makes one page. The
// caller gets no result back; the failure lives on in the reports and in m_layoutNotWhole.
void TThemeLoader::LoadJUI(const QString &aJUIFile, QObject *AOwner, Control *aParent)
{
    // Set before the loaders run, because they report their problems against this file; SaveTheme
    // later uses it to find the file to write back to.
    m_layoutFile = aJUIFile;
    m_scriptSrc.clear();
    if (m_hooks)
        m_hooks->LayoutReading(aJUIFile);
    std::unique_ptr<JsonNode> doc;
    // Emptied for this load. Text put in below does more than inform: while it is there, SaveTheme
    // refuses to write over this layout file.
    m_layoutNotWhole.clear();
    QString refused;
    const QString layoutFile = ThemeFileToRead(ThemeRead::Layout, aJUIFile, CurThemePath(), &refused);
    if (!refused.isEmpty()) {
        // told by the gate; the theme shows one empty page
    } else if (layoutFile.isEmpty()) {
        report(aJUIFile, QStringLiteral("the layout file is missing; the theme shows one empty page"));
    } else {
        QString error;
        doc = JsonNode::loadFile(layoutFile, &error);
        if (!doc)
            m_layoutNotWhole = error.isEmpty() ? QStringLiteral("the layout is no valid JSON") : WithoutFilePrefix(error, aJUIFile);
        else if (!doc->isObject()) {
            m_layoutNotWhole = QStringLiteral("the layout is no JSON object");
            // Dropping a document whose root is, say, an array sends it down the same path as an
            // unreadable one, so the loaders below meet an object root in either case.
            doc.reset();
        }
        if (!m_layoutNotWhole.isEmpty())
            report(aJUIFile, m_layoutNotWhole);
    }
    // What was read, before anything reads it: the designer's save writes it
    // back.
    m_source.clear(IsDesignerBuild());
    // This has to come before the loaders, since they add what is missing ("layout", "pages",
    // "page1") to doc while they read.
    if (doc)
        m_source.setDocument(*doc);
    else
        doc = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    // While this is set, LoadYObject and LoadDataSourceEntry leave out their own
    // m_source.finish(); the whole layout is remembered once, at the end. Both catch blocks
    // swallow the exception, so the reset below is reached after a failure too.
    m_readingLayout = true;
    try {
        LoadAttr(doc.get());
        LoadScript(doc->find(QStringLiteral("script")), AOwner);
        LoadDataSources(doc->find(QStringLiteral("dataSource")), AOwner);
        JsonNode *layout = doc->find(QStringLiteral("layout"));
        // Wallpaper and pages both read from this node and LoadPages does not test it for null, so
        // an absent "layout", or one that is a string or a list, gets an empty object in its
        // stead.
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
        // What was built before the exception stays in the scene. The text set here marks the
        // scene as holding less than the file, which keeps a save from replacing the file with the
        // remainder.
        m_layoutNotWhole = QStringLiteral("reading stopped: %1").arg(QString::fromUtf8(e.what()));
        report(aJUIFile, m_layoutNotWhole);
    } catch (...) {
        m_layoutNotWhole = QStringLiteral("reading stopped by an error");
        report(aJUIFile, m_layoutNotWhole);
    }
    m_readingLayout = false;
    // Must run before doc goes out of scope at the end of this method, as the entries noted by the
    // loaders belong to it.
    rememberLoadedViews();
}

// The members the writer would write for one object as it stands now, without its children. It is
// taken once after the load and again at saving, and the two are compared; both must come from
// this method, or a mere difference in writing would pass for a change. An object without a
// YObjectBase gives an empty view.
std::unique_ptr<JsonNode> TThemeLoader::writerView(QObject *obj) const
{
    auto view = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    if (auto *page = qobject_cast<TvtPage *>(obj))
        SaveWallpaperAttr(page, view.get());
    else if (YObjectBase *yo = GetYObjectBase(obj))
        yo->SavePropertys(view.get());
    return view;
}

void TThemeLoader::rememberLoadedViews()
{
    // No views are needed where the source is not kept, so the cost of writing the whole scene
    // once is spared.
    if (!m_source.keeps())
        return;
    // First the pages, objects and data sources, then the four parts that belong to no object. The
    // names "top", "wallpaper", "setting" and "actions" are the keys buildFromSource looks up; a
    // key changed in one place only would find no earlier view there, and the whole part would
    // count as new.
    m_source.finish([this](QObject *obj) { return writerView(obj); });
    auto top = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    SaveAttr(top.get());
    m_source.setBefore(QStringLiteral("top"), std::move(top));
    auto wallpaper = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    SaveWallpaperAttr(imgWp, wallpaper.get());
    m_source.setBefore(QStringLiteral("wallpaper"), std::move(wallpaper));
    auto setting = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    SaveSettingPages(*setting);
    m_source.setBefore(QStringLiteral("setting"), std::move(setting));
    auto actions = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    SaveActions(actions.get());
    m_source.setBefore(QStringLiteral("actions"), std::move(actions));
}

// Events the layout does not have become empty strings, which also clears those of a layout read
// before.
void TThemeLoader::LoadAttr(JsonNode *nd)
{
    FOnLoad = memberText(nd, "onLoad");
    FOnBeforeLoad = memberText(nd, "onBeforeLoad");
}

void TThemeLoader::LoadDataSources(JsonNode *aJs, QObject *AOwner)
{
    // Told even when the layout has no data sources, so the designer can rely on the call once per
    // layout read.
    if (m_hooks)
        m_hooks->DataSourcesReading();
    if (!aJs || !aJs->isContainer())
        return;
    for (int i = 0; i < aJs->count(); ++i)
        LoadDataSourceItem(aJs->at(i), AOwner);
}

void TThemeLoader::LoadDataSourceItem(JsonNode *aJs, QObject *AOwner)
{
    if (!aJs)
        return;
    if (!aJs->isObject()) {
        // The loader itself is given as the container of data source entries; writeDataSources
        // asks for them under the same pointer when it writes them back.
        m_source.noteSkipped(aJs, this);
        return;
    }
    const QString type = entryType(aJs);
    QString name = memberText(aJs, "name");
    if (type.isEmpty() || name.isEmpty()) {
        m_source.noteSkipped(aJs, this);
        report(m_layoutFile, QStringLiteral("a data source without type or name is left out"));
        return;
    }
    // Three outcomes: an identifier is taken as it is, a name usable as a key is kept with a
    // report, and the rest get a made-up name. In the last two cases the source is still created.
    if (!Control::isIdentifier(name)) {
        if (TvtDataSource::IsUsableKeyName(name)) {
            ReportProblem(m_layoutFile, name,
                          QStringLiteral("the data source's name is no identifier; its tags work, a script reaches it "
                                         "only as _G[\"%1\"]")
                              .arg(name));
        } else {
            const QString made = uniqueObjectName(KindRegistry::CanonicalName(type));
            ReportProblem(m_layoutFile, name,
                          QStringLiteral("the data source's name cannot be used; it is called \"%1\"").arg(made));
            name = made;
        }
    }
    QObject *obj = KindRegistry::Create(type, AOwner);
    auto *ds = qobject_cast<TvtDataSource *>(obj);
    // Create may give nothing or an object that is no data source, such as a control type listed
    // here by mistake. Deleting a null pointer is harmless, so both cases share this branch.
    if (!ds) {
        delete obj;
        m_source.noteSkipped(aJs, this);
        ReportProblem(m_layoutFile, name, QStringLiteral("unknown data source type \"%1\"; it is left out").arg(type));
        return;
    }
    m_source.noteMade(aJs, ds);
    ds->SetLayoutName(name);
    ds->IsEditMode = FIsEditMode;
    // The list holds guarded pointers, so a source deleted elsewhere reads as null later, and its
    // order is the order in which the sources are saved.
    m_ownedSources << ds;
    if (YObjectBase *yo = GetYObjectBase(ds)) {
        yo->IsEditMode = FIsEditMode;
        yo->LoadAttr(aJs);
        // Comes after LoadAttr, so the source has its attributes by then, and before it is entered
        // in the lists under its name.
        ds->InitFinished();
        // Keys are lower case: "Clock" and "clock" give the same key, and a lookup has to lower
        // its name as well.
        const QString key = ds->objectName().toLower();
        YObjList.insert(key, ds);
        YCmdList.insert(key, yo);
        VtdsList.insert(key, ds);
    }
    if (m_hooks)
        m_hooks->DataSourceRead(ds);
}

// Makes one page per member of "pages" and fills it. The first member takes over a page the pager
// already has: with one page there and three members, one is reused and two are added, which makes
// three.
void TThemeLoader::LoadPages(JsonNode *aJs, QObject *AOwner, Control *aParent)
{
    Q_UNUSED(aParent);
    // Done in a destructor so that the default page is selected and the size adjusted also when an
    // object throws halfway; the exception then goes on to LoadJUI.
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
    // The scene needs at least one page, so an empty or missing "pages" yields one called "page1".
    if (pages->count() == 0)
        pages->addObject(QStringLiteral("page1"));
    for (int i = 0; i < pages->count(); ++i) {
        JsonNode *member = pages->at(i);
        TvtPage *page = (i == 0 && vp->PageCount() > 0) ? vp->Pages().first() : vp->AddPage();
        m_source.noteMade(member, page);
        page->setName(member->name());
        // A member that is no object, such as "page2": null, still makes a named page, but has
        // neither attributes nor objects to read.
        if (member->isObject())
            LoadWallpaperAttr(page, member);
        IThemeDesignerNode *node = m_hooks ? m_hooks->PageRead(page) : nullptr;
        if (member->isObject())
            LoadPage(member, AOwner, page, node);
    }
}

// Objects directly on a page have depth 1, the value from which MaxLayoutDepth is counted. The
// list may be an array or an object; entryType tells the two forms of entry apart.
void TThemeLoader::LoadPage(JsonNode *aJs, QObject *AOwner, Control *aParent, IThemeDesignerNode *aParentNode)
{
    JsonNode *controls = aJs->find(QStringLiteral("controls"));
    if (!controls || !controls->isContainer())
        return;
    for (int i = controls->count() - 1; i >= 0; --i)
        LoadYObject(controls->at(i), AOwner, aParent, 1, false, aParentNode);
}

// Makes a single object with its children outside a layout read. The loader becomes the owner, and
// the null parent node leaves it to the designer to find the node.
Control *TThemeLoader::LoadYObjectEntry(JsonNode *aJs, Control *aParent, bool cloneMode)
{
    return LoadYObject(aJs, this, aParent, 1, cloneMode, nullptr);
}

TvtDataSource *TThemeLoader::LoadDataSourceEntry(JsonNode *aJs)
{
    // LoadDataSourceItem returns nothing, so success is read from the list: if it has grown, the
    // last element is the new source. A refused entry leaves the size as it was and the answer is
    // null.
    const int before = m_ownedSources.size();
    LoadDataSourceItem(aJs, this);
    TvtDataSource *made = m_ownedSources.size() > before ? m_ownedSources.last().data() : nullptr;
    // Remembered as it stands, while the entry still exists.
    if (!m_readingLayout)
        m_source.finish([this](QObject *o) { return writerView(o); });
    return made;
}

// Makes one object and then its children by calling itself. A refused entry gives null and takes
// its children with it, but is handed to KeepUnmadeEntry so that a save can put it back. The
// sequence matters: create, name, parent, attributes, registration, designer, children.
Control *TThemeLoader::LoadYObject(JsonNode *aJs, QObject *AOwner, Control *aParent, int depth, bool cloneMode,
                                   IThemeDesignerNode *aParentNode)
{
    if (!aJs)
        return nullptr;
    if (!aJs->isObject()) {
        KeepUnmadeEntry(aJs, aParent);
        return nullptr;
    }
    // Objects at exactly MaxLayoutDepth are still made; their children are not. The entry is kept
    // with everything below it, and the recursion ends here however deep the file goes.
    if (depth > MaxLayoutDepth) {
        KeepUnmadeEntry(aJs, aParent);
        report(m_layoutFile,
               QStringLiteral("objects are nested deeper than %1 levels; the deeper ones are left out").arg(MaxLayoutDepth));
        return nullptr;
    }
    const QString type = entryType(aJs);
    QString name = memberText(aJs, "name");
    // Holds in clone mode as well: an entry without a name is refused even though the name would
    // be replaced further down.
    if (type.isEmpty() || name.isEmpty()) {
        KeepUnmadeEntry(aJs, aParent);
        report(m_layoutFile, QStringLiteral("an object without type or name is left out"));
        return nullptr;
    }
    if (!Control::isIdentifier(name)) {
        // Never the empty name: all refused objects would share it, and its
        // settings section, and be dropped at the next load.
        const QString made = uniqueObjectName(KindRegistry::CanonicalName(type));
        ReportProblem(m_layoutFile, name,
                      QStringLiteral("a name is a letter or \"_\" followed by letters, digits or \"_\"; "
                                     "it is called \"%1\"")
                          .arg(made));
        name = made;
    }
    QObject *obj = KindRegistry::Create(type, AOwner);
    auto *c = qobject_cast<Control *>(obj);
    if (!c) {
        delete obj;
        KeepUnmadeEntry(aJs, aParent);
        ReportProblem(m_layoutFile, name, QStringLiteral("unknown type \"%1\"; it is left out").arg(type));
        return nullptr;
    }
    m_source.noteMade(aJs, c);
    // In clone mode the entry's name belongs to the object it was copied from, so the designer
    // supplies a free one. The recursion passes the mode on, which renames the children too.
    if (cloneMode && m_hooks)
        name = m_hooks->UniqueObjectName(type);
    // Name and parent are set before the attributes are read; the keys and the script registration
    // below read the name back from the object.
    c->setName(name);
    c->setParentControl(aParent);
    if (YObjectBase *yo = GetYObjectBase(c)) {
        yo->IsEditMode = FIsEditMode;
        yo->LoadAttr(aJs);
        yo->LoadConfig();
        const QString key = c->name().toLower();
        YObjList.insert(key, c);
        YCmdList.insert(key, yo);
        // Scripts get to know the object only outside edit mode and when there is a script state.
        if (!FIsEditMode && L)
            c->LuaRegObj(L, c, KindRegistry::TypeNameOf(c), c->name());
    }
    // For "a.png|b.png" both files are looked up and reported separately. An empty "src" splits
    // into one empty part, which is passed over. A missing picture is only reported; the object
    // stays.
    const QString src = memberText(aJs, "src");
    // A source with tags is a binding: its file is known once the data is.
    // An animated picture's list of frame files is told file by file.
    if (isLocalPath(src) && !HasBindingTags(src))
        for (const QString &part : src.split(QLatin1Char('|')))
            if (!part.trimmed().isEmpty() && !QFileInfo(FullPath(part.trimmed())).isFile())
                ReportProblem(m_layoutFile, name, QStringLiteral("picture \"%1\" not found").arg(part.trimmed()));
    // Called once the object has its name, parent and attributes. The node it returns is passed
    // down as the parent node of the children.
    IThemeDesignerNode *node = m_hooks ? m_hooks->ObjectRead(c, aParentNode) : nullptr;
    JsonNode *kids = aJs->find(QStringLiteral("controls"));
    if (kids && kids->isContainer()) {
        Control *host = childHost(c);
        // For "controls" holding A, B, C the calls run C, B, A, so A is added last and lies in
        // front. Going forwards would turn the stacking round. The children go to the host, while
        // the limit counts from the object's own depth.
        for (int i = kids->count() - 1; i >= 0; --i)
            LoadYObject(kids->at(i), AOwner, host, depth + 1, cloneMode, node);
        // The layer is told only after its children are in its content.
        if (auto *l3d = qobject_cast<TVtLayer3D *>(c))
            l3d->Loaded();
    }
    // An object made outside a layout read (the designer's copy) is
    // remembered as it stands once its children are there.
    if (depth == 1 && !m_readingLayout)
        m_source.finish([this](QObject *o) { return writerView(o); });
    return c;
}

// The container must be the host the entry would have joined, for a 3D layer its content, because
// writeChildren asks for kept entries under that same host.
void TThemeLoader::KeepUnmadeEntry(JsonNode *aJs, QObject *aContainer)
{
    m_source.noteSkipped(aJs, aContainer);
}

void TThemeLoader::LoadActions(JsonNode *nd, QObject *AOwner)
{
    // Cleared before the test, so a layout without "actions" does not inherit those of the layout
    // before it.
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
    // A layout without "setting" has to empty the list, or the pages of the previous layout would
    // stay. The designer is told in both cases.
    if (aJs && aJs->isObject())
        LoadSettingPages(*aJs, AOwner);
    else
        ClearSettingPages();
    if (m_hooks)
        m_hooks->SettingPagesRead();
}

// ---- writing ----------------------------------------------------------------

void TThemeLoader::SaveAttr(JsonNode *nd) const
{
    // Empty events are not written; reading a layout without them gives the empty string again, so
    // nothing is lost.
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

// Builds the document to save without writing it. With a kept source the result is that document
// plus the changes since the load; otherwise the scene is written out from nothing.
std::unique_ptr<JsonNode> TThemeLoader::BuildLayoutDocument() const
{
    if (const JsonNode *source = m_source.document())
        return buildFromSource(*source);
    // A layout that was never read: written as the format lays it out.
    auto doc = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    SaveAttr(doc.get());
    JsonNode *layout = doc->addObject(QStringLiteral("layout"));
    SaveWallpaperAttr(imgWp, layout);
    layout->append(writePages(nullptr));
    doc->append(writeDataSources(nullptr));
    SaveSettingPages(*doc);
    SaveActions(doc.get());
    return doc;
}

// Works on a clone, so members the loader does not know and the order of the file survive, and the
// kept source stays usable for the next save.
std::unique_ptr<JsonNode> TThemeLoader::buildFromSource(const JsonNode &source) const
{
    auto doc = source.clone();
    // Compares the view taken after the load with the one of now and carries only the differences
    // into the target. With no earlier view the empty object stands in, so the whole of the
    // present view counts as new.
    const auto changes = [&](JsonNode &target, const QString &part, const JsonNode &now) {
        static const JsonNode empty(JsonNode::Kind::Object);
        const JsonNode *before = m_source.before(part);
        json_merge::ApplyChanges(target, before ? *before : empty, now);
    };
    JsonNode top(JsonNode::Kind::Object);
    SaveAttr(&top);
    changes(*doc, QStringLiteral("top"), top);
    // An empty event is left out, also where the source spelt it "".
    for (const QString &event : {QStringLiteral("onLoad"), QStringLiteral("onBeforeLoad")})
        if (!top.find(event))
            doc->remove(event);

    // The reader takes the first "layout"; one of another kind gives way.
    JsonNode *layout = doc->find(QStringLiteral("layout"));
    if (!layout)
        layout = doc->addObject(QStringLiteral("layout"));
    else if (!layout->isObject())
        layout->setKind(JsonNode::Kind::Object);
    JsonNode wallpaper(JsonNode::Kind::Object);
    SaveWallpaperAttr(imgWp, &wallpaper);
    changes(*layout, QStringLiteral("wallpaper"), wallpaper);
    // The null object switches off the test for two members that reach one property, which needs
    // an object to look them up on.
    dropDefaults(*layout, [this](JsonNode &probe) { SaveWallpaperAttr(imgWp, &probe); }, nullptr);
    const JsonNode *oldPages = layout->find(QStringLiteral("pages"));
    // The old "pages" is still in the layout while writePages runs, since the argument is finished
    // before replaceMember removes it. Afterwards oldPages must not be used.
    replaceMember(*layout, writePages(oldPages));

    const JsonNode *oldSources = doc->find(QStringLiteral("dataSource"));
    auto sources = writeDataSources(oldSources);
    // A document that had no "dataSource" and still has no sources does not gain an empty list;
    // one that had the member gets it rewritten, even if it is now empty.
    if (oldSources || sources->count() > 0)
        replaceMember(*doc, std::move(sources));

    JsonNode setting(JsonNode::Kind::Object);
    SaveSettingPages(setting);
    changes(*doc, QStringLiteral("setting"), setting);
    JsonNode actions(JsonNode::Kind::Object);
    SaveActions(&actions);
    changes(*doc, QStringLiteral("actions"), actions);
    return doc;
}

// Puts the new member where the old one stood: one found at index 2 is removed and its successor
// inserted at 2. A name not present yet goes to the end.
void TThemeLoader::replaceMember(JsonNode &parent, std::unique_ptr<JsonNode> member)
{
    const int at = parent.indexOfName(member->name());
    if (at < 0) {
        parent.append(std::move(member));
        return;
    }
    parent.removeAt(at);
    parent.insert(at, std::move(member));
}

std::unique_ptr<JsonNode> TThemeLoader::writePages(const JsonNode *oldPages) const
{
    auto pages = std::make_unique<JsonNode>(JsonNode::Kind::Object, QStringLiteral("pages"));
    // Without a pager there is still a "pages" object, only an empty one.
    if (!vp)
        return pages;
    Q_UNUSED(oldPages);
    for (TvtPage *page : vp->Pages()) {
        std::unique_ptr<JsonNode> p;
        int controlsAt = -1;
        bool named = false;
        // A page read from an object starts from its entry and receives the changes; one added
        // since, or read from something that was no object, is written in full.
        if (const TLayoutSource::Made *made = m_source.made(page); made && made->entry->isObject()) {
            p = made->entry->clone();
            takeControls(*p, controlsAt, named);
            json_merge::ApplyChanges(*p, *made->before, *writerView(page));
            dropDefaults(*p, [page](JsonNode &probe) { SaveWallpaperAttr(page, &probe); }, nullptr);
        } else {
            p = std::make_unique<JsonNode>(JsonNode::Kind::Object);
            SaveWallpaperAttr(page, p.get());
        }
        // The name comes from the scene in both branches, so a renamed page is saved under its new
        // name.
        p->setName(page->name());
        auto kids = std::make_unique<JsonNode>(named ? JsonNode::Kind::Object : JsonNode::Kind::Array,
                                               QStringLiteral("controls"));
        // The page counts as depth 0, which gives its objects depth 1, the same as when they were
        // read.
        writeChildren(page, *kids, 0);
        // A page always has its list, as the format writes it, unless it was
        // read without one and still has nothing in it.
        if (kids->count() > 0 || controlsAt >= 0 || !m_source.made(page))
            p->insert(controlsAt >= 0 ? controlsAt : p->count(), std::move(kids));
        pages->append(std::move(p));
    }
    return pages;
}

std::unique_ptr<JsonNode> TThemeLoader::writeDataSources(const JsonNode *oldSources) const
{
    // Keeps the form that was read, since entries in an object carry their type as member name.
    // With no old list an array is written.
    const JsonNode::Kind kind = oldSources && oldSources->isObject() ? JsonNode::Kind::Object : JsonNode::Kind::Array;
    auto list = std::make_unique<JsonNode>(kind, QStringLiteral("dataSource"));
    // Tells keptBefore which objects still belong to this list, so that it need not know how the
    // loader holds its sources.
    const auto isOurs = [this](QObject *o) {
        for (const QPointer<TvtDataSource> &d : m_ownedSources)
            if (d.data() == o)
                return true;
        return false;
    };
    QObject *container = const_cast<TThemeLoader *>(this);
    // Entries the loader could not make are written among the sources, ahead of the one they are
    // kept for; the call with null after the loop fetches the ones left over for the end.
    for (const QPointer<TvtDataSource> &d : m_ownedSources) {
        if (!d)
            continue;
        for (const JsonNode *kept : m_source.keptBefore(container, d, isOurs))
            list->append(kept->clone());
        SaveYObject(d, list.get());
    }
    for (const JsonNode *kept : m_source.keptBefore(container, nullptr, isOurs))
        list->append(kept->clone());
    return list;
}

void TThemeLoader::writeChildren(Control *host, JsonNode &out, int depth) const
{
    // Asks for the present parent, so a control moved elsewhere since the load no longer counts as
    // a neighbour here.
    const auto isChild = [host](QObject *o) {
        auto *c = qobject_cast<Control *>(o);
        return c && c->parentControl() == host;
    };
    // Front-most first: the last in the child list.
    const QList<Control *> kids = host->controls();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        for (const JsonNode *kept : m_source.keptBefore(host, *it, isChild))
            out.append(kept->clone());
        // The depth passed in is that of the host, hence the one added for its children.
        SaveYObjectAt(*it, &out, depth + 1);
    }
    for (const JsonNode *kept : m_source.keptBefore(host, nullptr, isChild))
        out.append(kept->clone());
}

// Takes the children's list out of a cloned entry and reports where it was and whether it was an
// object. A result of -1 says the entry had none. The position is the one before removal, so the
// caller can put the new list back there.
void TThemeLoader::takeControls(JsonNode &entry, int &controlsAt, bool &named)
{
    controlsAt = entry.indexOfName(QStringLiteral("controls"));
    named = false;
    if (controlsAt < 0)
        return;
    named = entry.at(controlsAt)->isObject();
    // The children are written anew from the scene, in this place.
    while (entry.remove(QStringLiteral("controls"))) {
    }
}

// Finds members at their default by trial: the probe gets the names of the entry with null values,
// the writer runs over it, and a name gone from the probe is removed from the entry. If "width"
// and "opacity" go in and only "width" is left, "opacity" is dropped.
void TThemeLoader::dropDefaults(JsonNode &entry, const std::function<void(JsonNode &)> &write, QObject *obj)
{
    // Only the designer's writer removes members at their defaults.
    if (!IsDesignerBuild())
        return;
    // These three are handled by the callers and must not vanish, whatever the writer does to the
    // probe.
    static const QStringList never = {QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("controls")};
    JsonNode probe(JsonNode::Kind::Object);
    QStringList names;
    for (const auto &item : entry.items()) {
        const QString &n = item->name();
        // A name occurring twice in the entry is probed once; the removal loop at the end takes
        // out its repeats.
        if (never.contains(n, Qt::CaseInsensitive) || names.contains(n))
            continue;
        names << n;
        probe.addNull(n);
    }
    write(probe);
    for (const QString &n : std::as_const(names)) {
        if (probe.find(n))
            continue; // the writer keeps it, or does not know it
        // Another member reaching the same property must not win instead.
        bool alias = false;
        vt::ui::PropertyRef ref;
        // Two names are aliases when they lead to the same owner and the same property index. The
        // member then stays in the entry, default or not. Without an object this test is skipped.
        if (obj && vt::ui::FindPropertyByPath(obj, n, ref)) {
            for (const auto &item : entry.items()) {
                vt::ui::PropertyRef other;
                if (item->name() != n && vt::ui::FindPropertyByPath(obj, item->name(), other)
                    && other.owner == ref.owner && other.property.propertyIndex() == ref.property.propertyIndex())
                    alias = true;
            }
        }
        if (!alias)
            while (entry.remove(n)) {
            }
    }
}

void TThemeLoader::SaveYObject(QObject *aCom, JsonNode *aParentArray) const
{
    SaveYObjectAt(aCom, aParentArray, 1);
}

// Writes one object and its subtree into the given list. An object with a remembered entry keeps
// that entry's layout and takes over only changes; a new one is written in the fixed order. Depth
// beyond the reader's limit ends the recursion here too.
void TThemeLoader::SaveYObjectAt(QObject *aCom, JsonNode *aParentArray, int depth) const
{
    if (!aCom || !aParentArray || depth > MaxLayoutDepth)
        return;
    YObjectBase *yo = GetYObjectBase(aCom);
    if (!yo)
        return;
    const QString writerType = KindRegistry::WriterName(KindRegistry::TypeNameOf(aCom));
    std::unique_ptr<JsonNode> n;
    int controlsAt = -1;
    bool named = false;
    QString entryName;
    if (const TLayoutSource::Made *made = m_source.made(aCom); made && made->entry->isObject()) {
        // The entry as read, with what changed since the load.
        n = made->entry->clone();
        // Taken before the entry is altered, so that an entry in a "controls" object keeps its
        // type name as the file spelt it.
        entryName = n->name();
        takeControls(*n, controlsAt, named);
        json_merge::ApplyChanges(*n, *made->before, *writerView(aCom));
        JsonNode live(JsonNode::Kind::String);
        live.setString(aCom->objectName());
        // The live name is put in regardless of the comparison, because the loader may have
        // replaced the one in the file. Where no name is found it goes right behind "type": with
        // "type" at index 0 it lands at 1.
        if (JsonNode *name = json_merge::MatchMember(*n, QStringLiteral("name"), 0, 1))
            json_merge::TakeValueKeepKind(*name, live);
        else
            n->insert(n->indexOfName(QStringLiteral("type")) + 1, live.clone())->setName(QStringLiteral("name"));
        dropDefaults(*n, [yo](JsonNode &probe) { yo->SavePropertys(&probe); }, aCom);
    } else {
        n = std::make_unique<JsonNode>(JsonNode::Kind::Object);
        n->addString(QStringLiteral("type"), writerType);
        yo->SavePropertys(n.get());
        // "type", "name", the attributes, "action", "controls".
        const int ni = n->indexOfName(QStringLiteral("name"));
        // "type" was added first and sits at 0, so the name belongs at 1. If the writer produced
        // it at index 4, it is taken out and moved up; if it did not, it is made here.
        if (ni < 0)
            n->insert(1, std::make_unique<JsonNode>(JsonNode::Kind::String, QStringLiteral("name")))
                ->setString(aCom->objectName());
        else if (ni != 1)
            n->insert(1, n->take(ni));
        const int ai = n->indexOfName(QStringLiteral("action"));
        // Moved to the end now, which leaves it just ahead of "controls", added last below.
        if (ai >= 0)
            n->append(n->take(ai));
        n->remove(QStringLiteral("controls"));
    }
    if (auto *c = qobject_cast<Control *>(aCom)) {
        auto kids = std::make_unique<JsonNode>(named ? JsonNode::Kind::Object : JsonNode::Kind::Array,
                                               QStringLiteral("controls"));
        writeChildren(childHost(c), *kids, depth);
        // The entry may have become shorter since the position was noted: a list that stood at 6
        // in an entry now holding 4 members is inserted at 4. An empty list is written only where
        // the entry had one.
        if (kids->count() > 0 || controlsAt >= 0)
            n->insert(controlsAt >= 0 ? std::min(controlsAt, n->count()) : n->count(), std::move(kids));
    }
    // In a "controls" object each entry is a member named by its type.
    if (aParentArray->isObject())
        n->setName(entryName.isEmpty() ? writerType : entryName);
    aParentArray->append(std::move(n));
}

bool TThemeLoader::SaveTheme(QString *error)
{
    // Back to the files that were read, as they are spelt on disk ("Theme.vnt",
    // "Layout.jui" from Windows), while they are the current theme's.
    const auto target = [](const QString &read, const QString &name) {
        // The path read is reused if it lies directly in the current theme's folder and differs
        // from the expected name at most in case. The slash is added for the comparison because
        // path() returns the folder without one.
        if (!read.isEmpty() && QFileInfo(read).path() + QLatin1Char('/') == CurThemePath()
            && QFileInfo(read).fileName().compare(name, Qt::CaseInsensitive) == 0)
            return read;
        return CurThemeFile(name);
    };
    const QString layout = CurLayoutFileName.isEmpty() ? QStringLiteral("layout.jui") : CurLayoutFileName;
    const QString layoutFile = target(m_layoutFile, layout);
    const QString infoFile = target(m_infoFile, QStringLiteral("theme.vnt"));
    // A layout the load could not read whole holds more than the scene shows:
    // written over, it would be lost without a word. Nothing is written then.
    if (!m_layoutNotWhole.isEmpty() && layoutFile == m_layoutFile) {
        const QString why = QStringLiteral("\"%1\" was not read whole when the theme was loaded (%2); it is not "
                                           "overwritten, so nothing in it is lost. Mend or remove the file, then "
                                           "open the theme again.")
                                .arg(layoutFile, m_layoutNotWhole);
        DebugLog(QStringLiteral("The theme is not saved: ") + why);
        if (error)
            *error = why;
        return false;
    }
    // Every file is checked before the first is written, so a refusal
    // leaves the theme as it was. The designer's script goes back to the
    // file the layout names, which the write check keeps inside the theme.
    QString script;
    // Without a designer, or with an unchanged editor, the script file is neither checked nor
    // written.
    const bool writeScript = m_hooks && m_hooks->ScriptToSave(&script);
    // A layout that names no script gets "script.lua". Backslashes are turned first, so
    // "lua\main.lua" is resolved as "lua/main.lua" below the theme folder.
    QString scriptSrc = m_scriptSrc.trimmed().isEmpty() ? QStringLiteral("script.lua") : m_scriptSrc;
    scriptSrc.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString scriptFile = ResolvePathCase(QDir(CurThemePath()).filePath(scriptSrc));
    QStringList files{infoFile, layoutFile};
    if (writeScript)
        files << scriptFile;
    for (const QString &file : std::as_const(files))
        if (!MayWriteInThemeFolder(CurThemePath(), file, error))
            return false;
    // The information counts the pages the theme has now.
    if (vp)
        CurThemeInfo().pageCount = std::max(1, vp->PageCount());
    JsonNode info(JsonNode::Kind::Object);
    CurThemeInfo().SaveAttr(info);
    std::unique_ptr<JsonNode> infoDoc;
    // Merging needs the document and the view from the load, and the same target file. Otherwise
    // the information is written fresh, from the present values alone.
    if (m_infoSource && m_infoBefore && infoFile == m_infoFile) {
        infoDoc = m_infoSource->clone();
        json_merge::ApplyChanges(*infoDoc, *m_infoBefore, info);
    } else {
        infoDoc = info.clone();
    }
    // The files are written in the order information, layout, script, and the first failure ends
    // the save with its error text.
    if (!infoDoc->saveFile(infoFile, error))
        return false;
    if (!BuildLayoutDocument()->saveFile(layoutFile, error))
        return false;
    return !writeScript || SaveScriptText(scriptFile, script, error);
}

bool TThemeLoader::SaveScriptText(const QString &file, const QString &text, QString *error) const
{
    // Written whole or not at all, an emptied script as an empty file.
    return vt::os::WriteFileAtomic(file, text.toUtf8(), error);
}
