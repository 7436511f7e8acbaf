/*
 * Keeps the designer's selection as a weak object pointer, a shown node and an optional command.
 * Each setter updates its part of that state before it emits currentChanged, so slots read a
 * consistent selection. Selecting an object or node drops the command and moves the resize watch;
 * showing a command leaves both object and watch alone.
 */
#include "designer/DesignDocument.h"

#include "datasources/DataSource.h"
#include "platform/ui/Control.h"

namespace designer {

TDesignDocument::TDesignDocument(QObject *parent) : QObject(parent) {}

TDesignDocument::~TDesignDocument()
{
    disconnect(m_watch);
}

vt::ui::Control *TDesignDocument::NowYControl() const
{
    return qobject_cast<vt::ui::Control *>(m_nowYObj.data());
}

TvtDataSource *TDesignDocument::NowDS() const
{
    return qobject_cast<TvtDataSource *>(m_nowYObj.data());
}

vt::frames::RShownObj TDesignDocument::Shown() const
{
    // The command is tested at every call, so once cmd() gives null the node is shown again
    // without a setter being called.
    return m_command.cmd() ? m_command : m_node;
}

void TDesignDocument::SetNowYObj(QObject *obj)
{
    m_nowYObj = obj;
    m_node = vt::frames::RShownObj::Of(obj);
    m_command = {};
    watch(NowYControl());
    announce();
}

void TDesignDocument::SetNode(const vt::frames::RShownObj &node)
{
    m_nowYObj = nullptr;
    m_node = node;
    m_command = {};
    watch(nullptr);
    announce();
}

void TDesignDocument::SetNowCommand(QObject *action, vt::scene::TYCommand *command)
{
    m_command = command ? vt::frames::RShownObj::Command(action, command) : vt::frames::RShownObj();
    announce();
}

void TDesignDocument::ObjectChanged(QObject *obj)
{
    if (obj)
        Q_EMIT objectChanged(obj);
}

void TDesignDocument::Clear()
{
    SetNode({});
}

void TDesignDocument::watch(vt::ui::Control *control)
{
    // The old connection goes first, otherwise resizing a formerly selected control would still be
    // announced.
    disconnect(m_watch);
    m_watch = {};
    if (!control)
        return;
    QPointer<vt::ui::Control> watched(control);
    m_watch = connect(control, &vt::ui::Control::onResize, this, [this, watched] {
        if (watched)
            ObjectChanged(watched);
    });
}

void TDesignDocument::announce()
{
    Q_EMIT currentChanged();
}

} // namespace designer
