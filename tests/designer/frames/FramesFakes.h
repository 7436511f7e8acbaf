#pragma once
// A fake of the designer shell as the property frames see it, and a small
// edit-mode theme with one object of each kind the scene offers.

#include "designer/frames/FramesHost.h"
#include "designer/frames/FrameWidgets.h"
#include "support/ThemeFixture.h"
#include "themes/ThemeLoader.h"

#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QList>
#include <QStringList>

#include <memory>

class FakeFramesHost : public vt::frames::IFramesHost
{
public:
    TThemeLoader *ThemeLoader() override { return loader; }
    QIcon SelectedNodeIcon() override { return {}; }
    void UpdateTreeNodeByObj(QObject *obj) override { treeUpdates << obj; }
    void UpdateSelection(QObject *obj) override { selectionUpdates << obj; }
    void InvalidateDesigner() override { ++designerInvalidations; }
    void ShowMessage(const QString &text) override { messages << text; }
    void ShowSelectColor(vt::frames::TColorButton *button) override { colourPicks << button; }
    // The tag picker inserts the chosen tag where the caret is.
    void ShowTagPicker(QWidget *, QLineEdit *edit, QPlainTextEdit *memo) override
    {
        if (tagToPick.isEmpty())
            return;
        if (memo)
            memo->insertPlainText(tagToPick);
        else if (edit)
            edit->insert(tagToPick);
    }
    QString ShowFontManager(const QString &family, QWidget *anchor,
                            const std::function<void(const QString &family)> &tryFamily) override
    {
        fontManagerAsked << family;
        fontManagerAnchor = anchor;
        for (const QString &f : fontManagerTries)
            if (tryFamily)
                tryFamily(f);
        return fontManagerAnswer.isNull() ? family : fontManagerAnswer;
    }
    // The families the author selects in the manager before it closes.
    QStringList fontManagerTries;
    QWidget *fontManagerAnchor = nullptr;
    QStringList ScriptFunctions() override { return {}; }
    QString ImportPicture(QWidget *) override { return imports.isEmpty() ? QString() : imports.takeFirst().value(0); }
    QStringList ImportPictures(QWidget *, const QString &filter, bool multiple, const QString &subFolder) override
    {
        importAsked << QStringList{filter, multiple ? QStringLiteral("multiple") : QStringLiteral("single"), subFolder};
        return imports.isEmpty() ? QStringList() : imports.takeFirst();
    }
    QString ChooseFile(QWidget *, const QString &, bool folder) override
    {
        chooseAsked << folder;
        return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
    }

    // The go button of a menu item's OnClick: asked (box text, event value,
    // default name); the box then holds goAnswer when it is set.
    bool GoToEventAction(const QString &boxText, const QString &eventValue, const QString &defaultName,
                         const std::function<void(const QString &)> &bind) override
    {
        goAsked << QStringList{boxText, eventValue, defaultName};
        if (!goAnswer.isEmpty() && bind)
            bind(goAnswer);
        return !goAnswer.isEmpty();
    }

    TThemeLoader *loader = nullptr;
    QList<QStringList> goAsked;
    QString goAnswer;
    QList<QObject *> treeUpdates;
    QList<QObject *> selectionUpdates;
    QList<vt::frames::TColorButton *> colourPicks;
    QStringList messages;
    int designerInvalidations = 0;
    // What the pickers answer, in turn (an empty answer: cancelled).
    QString tagToPick;
    QString fontManagerAnswer;
    QStringList fontManagerAsked;
    QList<QStringList> imports;
    QList<QStringList> importAsked;
    QStringList chosenFiles;
    QList<bool> chooseAsked;
};

// The theme "Panel": a text, a picture with a shadow, a layer, a 3D layer, a
// GIF, an animated picture, a swimming layer, a
// date-and-time and a system-information source, a setting page and an
// action with a move command, loaded in edit mode.
class PanelTheme
{
public:
    explicit PanelTheme(const QByteArray &layoutJson = layout())
    {
        SetDesignerBuild(true);
        env.write(QStringLiteral("Panel"), {{QStringLiteral("theme.vnt"), themeVnt()},
                                            {QStringLiteral("layout.jui"), layoutJson}});
        root = new vt::ui::Layout;
        root->setWidth(400);
        root->setHeight(300);
        scene.addItem(root);
        loader = std::make_unique<TThemeLoader>(nullptr, QString(), root, true, 400, 300);
        loader->messageSink = [this](const QString &m) { messages << m; };
        loader->loadTheme(QStringLiteral("Panel"));
        host.loader = loader.get();
    }
    ~PanelTheme()
    {
        loader.reset();
        delete root;
        SetDesignerBuild(false);
    }
    PanelTheme(const PanelTheme &) = delete;
    PanelTheme &operator=(const PanelTheme &) = delete;

    QObject *object(const char *name) const { return loader->FindObject(QString::fromLatin1(name)); }

    static QByteArray themeVnt()
    {
        return R"({"name": "Panel", "width": 400, "height": 300, "pageCount": 1})";
    }
    static QByteArray layout()
    {
        return R"({
  "layout": {
    "pages": {
      "page1": {
        "controls": [
          {"type": "text", "name": "Title", "left": 20, "top": 10, "width": 200, "height": 30, "text": "Hello"},
          {"type": "image", "name": "Logo", "left": 40, "top": 80, "width": 80, "height": 80,
           "effects": {"ShadowEffect": {"distance": 4}}},
          {"type": "layer", "name": "Panel", "left": 180, "top": 80, "width": 100, "height": 100},
          {"type": "layer3D", "name": "Stage", "left": 40, "top": 190, "width": 100, "height": 80},
          {"type": "gif", "name": "Anim", "left": 0, "top": 0, "width": 20, "height": 20},
          {"type": "animateImage", "name": "Strip", "left": 0, "top": 0, "width": 20, "height": 20},
          {"type": "swimLayer", "name": "Fish", "left": 0, "top": 0, "width": 20, "height": 20}
        ]
      }
    }
  },
  "dataSource": [
    {"type": "dateTimeData", "name": "Clock"},
    {"type": "sysInfoData", "name": "Sys"}
  ],
  "setting": {"Look": {"isCustom": true, "items": {}}},
  "actions": {
    "spin": {"enabled": true, "commands": [{"cmd": "move", "target": "Logo", "x": 10}]}
  }
})";
    }

    ThemeFixture env;
    vt::ui::Scene scene;
    vt::ui::Layout *root = nullptr;
    std::unique_ptr<TThemeLoader> loader;
    FakeFramesHost host;
    QStringList messages;
};
