// Opening a theme in the designer and saving it unchanged: the runtime then
// loads the saved theme to the same scene as the original (the same objects
// in the same places and order, the same properties, the same actions and
// data sources), for the shipped default theme and for a theme made on
// Windows (backslash paths, CR LF, a code-page config.ini and script). The
// script file of an unchanged editor is kept byte for byte; an emptied one
// is saved as an empty file.
#include "designer/DesignerTestFixture.h"
#include "designer/FrmQuillmark.h"
#include "datasources/DataSource.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/controls/VtViewPager.h"
#include "themes/ThemeLoader.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QDateTime>
#include <QSet>
#include <QThread>
#include <QImage>
#include <QMetaProperty>
#include <QPointF>
#include <QRectF>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString valueText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QColor:
        return v.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QPointF: {
        const QPointF p = v.toPointF();
        return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    }
    case QMetaType::QRectF: {
        const QRectF r = v.toRectF();
        return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSizeF:
        return QStringLiteral("%1x%2").arg(v.toSizeF().width()).arg(v.toSizeF().height());
    default:
        break;
    }
    if (v.canConvert<QString>())
        return v.toString();
    return QString::fromLatin1(v.typeName());
}

// Every published property of the object and of its sub-objects, one line
// each. A text whose value comes from a data source is left out: it follows
// the clock.
void dumpProperties(QObject *o, const QString &prefix, int depth, bool bound, QStringList &out)
{
    const QMetaObject *mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isReadable())
            continue;
        const QString name = QString::fromLatin1(p.name());
        if (bound && (name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0))
            continue;
        const QVariant v = p.read(o);
        if (v.metaType().flags() & QMetaType::PointerToQObject) {
            QObject *sub = v.value<QObject *>();
            if (sub && depth < 3 && sub != o && sub->parent() == o)
                dumpProperties(sub, prefix + name + QLatin1Char('.'), depth + 1, false, out);
            continue;
        }
        out << prefix + name + QLatin1Char('=') + valueText(v);
    }
}

struct SceneDump
{
    QStringList objects;
    QStringList actions;
    QStringList sources;
    // Every line, objects, then actions, then data sources.
    QStringList lines() const
    {
        QStringList out = objects;
        for (const QString &a : actions)
            out << QStringLiteral("action ") + a;
        for (const QString &d : sources)
            out << QStringLiteral("source ") + d;
        return out;
    }
};

QString keyOf(const QString &line)
{
    return line.section(QLatin1Char('='), 0, 0);
}

SceneDump dumpScene(TThemeLoader &loader)
{
    SceneDump d;
    const auto walk = [&](auto &&self, vt::ui::Control *c, const QString &path) -> void {
        const QList<vt::ui::Control *> kids = c->controls();
        for (int i = 0; i < kids.size(); ++i) {
            vt::ui::Control *k = kids[i];
            const QString here = path + QLatin1Char('/') + QString::number(i) + QLatin1Char(':') + k->name();
            QStringList props;
            vt::scene::YObjectBase *yo = vt::scene::GetYObjectBase(k);
            const bool bound = yo && !yo->GetBindingDataSource().isEmpty();
            dumpProperties(k, QString(), 0, bound, props);
            if (yo)
                dumpProperties(yo, QStringLiteral("yobj."), 0, bound, props);
            for (const QString &p : props)
                d.objects << here + QLatin1Char(' ') + vt::scene::KindRegistry::TypeNameOf(k) + QLatin1Char(' ') + p;
            self(self, k, here);
        }
    };
    walk(walk, loader.rootControl(), QString());
    for (const auto &a : loader.actions()) {
        JsonNode holder(JsonNode::Kind::Object);
        a->SaveAction(&holder);
        d.actions << QString::fromUtf8(holder.toJson());
    }
    for (TvtDataSource *ds : loader.DataSources()) {
        QStringList props;
        dumpProperties(ds, ds->objectName() + QLatin1Char(' '), 0, false, props);
        d.sources << props;
    }
    d.sources.sort();
    return d;
}

// The theme as the runtime shows it.
SceneDump runtimeScene(const QString &theme)
{
    SetDesignerBuild(false);
    vt::ui::Scene scene;
    auto *root = new vt::ui::Layout;
    root->setWidth(800);
    root->setHeight(600);
    scene.addItem(root);
    SceneDump d;
    {
        TThemeLoader loader(nullptr, QString(), root, false, 800, 600);
        QStringList messages;
        loader.messageSink = [&](const QString &m) { messages << m; };
        loader.loadTheme(theme);
        d = dumpScene(loader);
        EXPECT_FALSE(d.objects.isEmpty());
    }
    delete root;
    SetDesignerBuild(true);
    return d;
}

void writePicture(const QString &path, const QColor &colour)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(colour);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(img.save(path, "PNG"));
}

class RoundTripTest : public ::testing::Test
{
protected:
    // Opens the theme in the designer, saves it unchanged.
    void openAndSave(const QString &theme)
    {
        designer::TFrmQuillmark form;
        ASSERT_TRUE(form.FormShow({QStringLiteral("quillmark"), QStringLiteral("editTheme:") + theme}));
        ASSERT_EQ(form.ThemeLoader()->CurThemeName(), theme);
        ASSERT_TRUE(form.Save());
    }
    // The lines of b that differ from a, leaving out the keys in skip.
    static QStringList differences(const QStringList &a, const QStringList &b, const QSet<QString> &skip)
    {
        QStringList out;
        if (a.size() != b.size())
            out << QStringLiteral("%1 lines became %2").arg(a.size()).arg(b.size());
        // A Windows path ("Images\\Logo.png") may come back with "/": the
        // same file on every system.
        const auto same = [](QString x, QString y) {
            return x.replace(QLatin1Char('\\'), QLatin1Char('/')) == y.replace(QLatin1Char('\\'), QLatin1Char('/'));
        };
        for (int i = 0; i < qMin(a.size(), b.size()); ++i)
            if (!same(a[i], b[i]) && !skip.contains(keyOf(a[i])))
                out << a[i] + QStringLiteral("\n    became ") + b[i];
        return out;
    }
    QStringList sceneLines(const QString &theme, const QString &as)
    {
        QStringList lines = runtimeScene(theme).lines();
        // The theme folder's name is in nothing but file paths.
        for (QString &l : lines)
            l.replace(QLatin1String("/Themes/") + theme + QLatin1Char('/'), QLatin1String("/Themes/") + as + QLatin1Char('/'));
        return lines;
    }
    void expectSameScene(const QString &original, const QString &saved)
    {
        // What follows the clock (a seconds bar, the date source's time)
        // differs between two loads of the same theme a second apart; it is
        // left out of the comparison.
        const QStringList first = sceneLines(original, saved);
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        while (QDateTime::currentSecsSinceEpoch() == second)
            QThread::msleep(20);
        const QStringList before = sceneLines(original, saved);
        QSet<QString> volatileKeys;
        for (int i = 0; i < qMin(first.size(), before.size()); ++i)
            if (first[i] != before[i])
                volatileKeys.insert(keyOf(first[i]));
        ASSERT_EQ(first.size(), before.size());
        const QStringList after = sceneLines(saved, saved);
        const QStringList again = sceneLines(original, saved);
        // Either neighbour in time (a minute may turn between two loads).
        const QStringList d1 = differences(before, after, volatileKeys);
        const QStringList d2 = differences(again, after, volatileKeys);
        if (!d1.isEmpty() && !d2.isEmpty())
            ADD_FAILURE() << d1.mid(0, 20).join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(after.size(), 20);
        EXPECT_LT(volatileKeys.size(), 10) << QStringList(volatileKeys.values()).join(QLatin1Char(' ')).toStdString();
    }

    DesignerFixture env;
};

TEST_F(RoundTripTest, TheDefaultThemeSavedUnchangedShowsTheSame)
{
    ASSERT_TRUE(env.installDefault(QStringLiteral("Original")));
    ASSERT_TRUE(env.installDefault(QStringLiteral("Saved")));
    const QByteArray script = ReadTestFile(ThemesPath() + QStringLiteral("Saved/script.lua"));
    openAndSave(QStringLiteral("Saved"));
    EXPECT_EQ(ReadTestFile(ThemesPath() + QStringLiteral("Saved/script.lua")), script);
    expectSameScene(QStringLiteral("Original"), QStringLiteral("Saved"));
}

TEST_F(RoundTripTest, AWindowsMadeThemeSavedUnchangedShowsTheSame)
{
    const QString from = DesignerFixture::dataDir() + QStringLiteral("designer/roundtrip/data/WinTheme");
    for (const QString &name : {QStringLiteral("Original"), QStringLiteral("Saved")}) {
        ASSERT_TRUE(DesignerFixture::copyTheme(from, name));
        writePicture(ThemesPath() + name + QStringLiteral("/Images/Back.png"), QColor(10, 40, 90));
        writePicture(ThemesPath() + name + QStringLiteral("/Images/Logo.png"), QColor(200, 120, 20));
    }
    const QByteArray script = ReadTestFile(ThemesPath() + QStringLiteral("Saved/script.lua"));
    const QByteArray config = ReadTestFile(ThemesPath() + QStringLiteral("Saved/config.ini"));
    openAndSave(QStringLiteral("Saved"));
    // The code-page script and config.ini are left as they are.
    EXPECT_EQ(ReadTestFile(ThemesPath() + QStringLiteral("Saved/script.lua")), script);
    EXPECT_EQ(ReadTestFile(ThemesPath() + QStringLiteral("Saved/config.ini")), config);
    expectSameScene(QStringLiteral("Original"), QStringLiteral("Saved"));
}

TEST_F(RoundTripTest, TheScriptAsEditedIsSaved)
{
    ASSERT_TRUE(env.installDefault());
    const QString script = ThemesPath() + QStringLiteral("Default/script.lua");
    {
        designer::TFrmQuillmark form;
        ASSERT_TRUE(form.FormShow({QStringLiteral("quillmark"), QStringLiteral("editTheme:Default")}));
        EXPECT_EQ(form.se()->text(), QString::fromUtf8(ReadTestFile(script)));
        EXPECT_FALSE(form.scriptFuncList.isEmpty());
        // Emptied by the user: an empty file, the old script does not survive.
        form.se()->editor()->selectAll();
        form.se()->editor()->removeSelectedText();
        ASSERT_TRUE(form.se()->isModified());
        ASSERT_TRUE(form.Save());
        EXPECT_TRUE(QFileInfo::exists(script));
        EXPECT_EQ(ReadTestFile(script), QByteArray());
        EXPECT_FALSE(form.se()->isModified());
    }
    {
        // A theme without script.lua gets one when text is typed.
        QFile::remove(script);
        designer::TFrmQuillmark form;
        ASSERT_TRUE(form.FormShow({QStringLiteral("quillmark"), QStringLiteral("editTheme:Default")}));
        EXPECT_TRUE(form.se()->text().isEmpty());
        ASSERT_TRUE(form.Save());
        EXPECT_FALSE(QFileInfo::exists(script)); // nothing typed: nothing made
        form.se()->editor()->insert(QStringLiteral("function 新(sender)\nend\n"));
        ASSERT_TRUE(form.Save());
        EXPECT_EQ(ReadTestFile(script), QStringLiteral("function 新(sender)\nend\n").toUtf8());
    }
}

} // namespace
