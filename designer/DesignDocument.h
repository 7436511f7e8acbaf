// What the designer works on: the one current object (a theme object or a
// data source), the visual object among them, the data source, and the
// command of an action when one is shown. Every selection in the designer
// (a tree node, a press on the canvas, the strip, a command bar, a drag
// that reparents, a delete) goes through here, and every part that shows
// the current object (the tree, the selection frame, the data-source strip,
// the property panel, the action editor and its event rows) follows the one
// signal instead of working it out itself.
//
// Changes of an object's name, visibility or size go through ObjectChanged,
// so that the views that show that object follow them too. The visual
// current object is watched: whatever resizes it (a font that an auto-sized
// text takes, a picture's file) is announced the same way.
#pragma once

#include "designer/frames/FrameBases.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class TvtDataSource;

namespace vt::ui {
class Control;
}

namespace designer {

class TDesignDocument : public QObject
{
    Q_OBJECT
public:
    explicit TDesignDocument(QObject *parent = nullptr);
    ~TDesignDocument() override;

    // The theme object or data source worked on (null while the theme, the
    // layout, a page, a setting page or a group node is shown).
    QObject *NowYObj() const { return m_nowYObj.data(); }
    vt::ui::Control *NowYControl() const;
    TvtDataSource *NowDS() const;
    // The command shown instead of the object, while its action exists.
    vt::scene::TYCommand *NowCommand() const { return m_command.cmd(); }
    // What the property panel shows: the command when one is current, else
    // the selected node's object (or the group node itself).
    vt::frames::RShownObj Shown() const;
    // The selected node's object (the object that Shown gives when no
    // command is current), or null for a group node.
    QObject *NodeObject() const { return m_node.obj(); }
    const vt::frames::RShownObj &Node() const { return m_node; }

    // A theme object or data source becomes current (null: none). Any
    // command shown lets go. Announced even when the object was current
    // already, so that a view that showed a command shows the object again.
    void SetNowYObj(QObject *obj);
    // Something else is selected: the theme information, the layout, a page,
    // a setting page or a group node; no object is current.
    void SetNode(const vt::frames::RShownObj &node);
    // A command of an action is shown (null: the object again).
    void SetNowCommand(QObject *action, vt::scene::TYCommand *command);
    // The object's name, visibility, position or size changed.
    void ObjectChanged(QObject *obj);
    // Nothing is current (a theme closes).
    void Clear();

Q_SIGNALS:
    // The current object, node or command changed.
    void currentChanged();
    // Something shown of the object changed (see ObjectChanged).
    void objectChanged(QObject *obj);

private:
    void watch(vt::ui::Control *control);
    void announce();

    QPointer<QObject> m_nowYObj;
    vt::frames::RShownObj m_node;
    vt::frames::RShownObj m_command;
    QMetaObject::Connection m_watch;
};

} // namespace designer
