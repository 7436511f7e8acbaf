#pragma once
// A fake theme host and a fake data source for tests of theme objects.
// The host answers labels from a map, resolves paths against a folder, and
// records every action and script call it is asked for; the source records
// its bindings; ParseTestJson reads a layout fragment. Header only; for
// test programs linked against the scene layer.
#include "platform/json/JsonNode.h"
#include "platform/ui/effects/EffectClasses.h"
#include "scene/ScaleEffect.h"
#include "scene/controls/ControlClasses.h"
#include "scene/kinds/SceneKinds.h"
#include "scene/YObjectBase.h"

#include <gtest/gtest.h>

#include <memory>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>

class FakeSceneHost : public QObject,
                      public vt::scene::IYContainerIntf,
                      public vt::scene::IYDataSourceIntf,
                      public vt::scene::IYAppIntf
{
public:
    // Labels by lower-cased key, as the theme loader keeps them.
    QHash<QString, QString> labels;
    QHash<QString, QObject *> sources; // by lower-cased name
    float winScale = 1.0f;
    bool editMode = false;
    QString root = QStringLiteral("/themes/T/");

    struct Request
    {
        QObject *sender;
        QString name;
    };
    QList<Request> actions;
    QList<Request> scriptCalls;

    QStringList actionNames() const
    {
        QStringList out;
        for (const Request &c : actions)
            out << c.name;
        return out;
    }

    // IYContainerIntf
    bool GetIsEditMode() override { return editMode; }
    float GetWinScale() override { return winScale; }
    void DoAction(QObject *Sender, const QString &aActionName) override { actions.append({Sender, aActionName}); }
    void Call(const QString &MethodName, QObject *Sender) override { scriptCalls.append({Sender, MethodName}); }
    vt::scene::IYCMDIntf *GetCmdIntfObj(const QString &) override { return nullptr; }
    QObject *GetDSbyName(const QString &aname) override { return sources.value(aname.trimmed().toLower()); }

    // IYDataSourceIntf
    QString GetLabel(const QString &k) override { return labels.value(k.toLower()); }
    void SetLabel(const QString &k, const QString &v) override { labels.insert(k.toLower(), v); }
    void ClearLabels(const QString &) override {}
    void LoadLabels(const QString &, const QString &) override {}
    void SaveLabels(const QString &, const QString &) override {}

    // IYAppIntf
    QString GetLang(const QString &s) override { return QStringLiteral("<") + s + QStringLiteral(">"); }
    QString GetRootPath() override { return root; }
    QString GetAppPath() override { return QStringLiteral("/app/"); }
    QString GetCachePath() override { return QStringLiteral("/cache/"); }
    QString FullPath(const QString &fn) override { return root + fn; }
    QString ShortPath(const QString &fn) override { return fn.startsWith(root) ? fn.mid(root.size()) : fn; }
    int GetBatteryPercent() override { return 0; }
};

// A data source that keeps its bound objects as the framework's sources do:
// each at most once, and tells each one when it goes away.
class FakeBindingSource : public QObject, public vt::scene::IYBindingSourceIntf
{
public:
    QList<vt::scene::IYBindingIntf *> bound;
    int addCalls = 0;
    int removeCalls = 0;

    ~FakeBindingSource() override
    {
        const auto copy = bound;
        for (vt::scene::IYBindingIntf *b : copy)
            b->RemoveBindDs(this);
    }
    void AddBinding(vt::scene::IYBindingIntf *b) override
    {
        ++addCalls;
        if (!bound.contains(b))
            bound.append(b);
    }
    void RemoveBinding(vt::scene::IYBindingIntf *b) override
    {
        ++removeCalls;
        bound.removeOne(b);
    }
    // What a refresh does: tell every bound object.
    void notify()
    {
        const auto copy = bound;
        for (vt::scene::IYBindingIntf *b : copy)
            b->UpdateBindingValue(this);
    }
};

// A layout fragment as a node; a fragment that does not parse fails the test.
inline std::unique_ptr<JsonNode> ParseTestJson(const char *json)
{
    QString error;
    auto node = JsonNode::parse(QByteArray(json), &error);
    EXPECT_TRUE(node) << error.toStdString();
    return node;
}

// Registers every class a layout fragment of scene objects can name: the
// effects, the scale effect, the controls and the object kinds.
inline void RegisterSceneClassesForTests()
{
    vt::ui::registerEffectClasses();
    vt::scene::RegisterScaleEffect();
    vt::scene::RegisterSceneControls();
    vt::scene::RegisterSceneKinds();
}
