// The rectangle base of the picture controls and of the spectrum view.
//
// It finds the theme's host through the owner it is made with (the owner is
// only asked, never kept alive), knows whether the theme is being edited,
// turns theme-relative paths into full ones and back, and can drag another
// control (RootObj) with the left button. The control captures the mouse
// while a button is held.
#pragma once

#include "platform/ui/Shapes.h"

#include <QPointer>

namespace vt::scene {

class IYAppIntf;
class IYContainerIntf;

class TVtRectangle : public vt::ui::Rectangle
{
    Q_OBJECT
    Q_PROPERTY(bool IsAllowDrag READ IsAllowDrag WRITE SetIsAllowDrag)
    Q_PROPERTY(QObject *RootObj READ RootObj WRITE SetRootObj)
    Q_PROPERTY(bool IsEditMode READ IsEditMode)

public:
    explicit TVtRectangle(QObject *aOwner = nullptr);

    bool IsAllowDrag() const { return m_allowDrag; }
    void SetIsAllowDrag(bool on) { m_allowDrag = on; }
    // The control a drag moves; anything but a control is refused.
    QObject *RootObj() const { return m_rootObj.data(); }
    void SetRootObj(QObject *obj);
    // The host container's edit-mode flag; false without a container.
    bool IsEditMode() const;

    // The host's interfaces, null when the owner lacks one or is gone.
    IYAppIntf *ia() const;
    IYContainerIntf *iw() const;

    // A theme-relative path made absolute by the host, and back; the text
    // unchanged without a host.
    QString FullPath(const QString &s) const;
    QString ShortPath(const QString &s) const;

    void mouseDown(vt::ui::MouseButton button, vt::ui::ShiftState shift, QPointF local) override;
    void mouseMove(vt::ui::ShiftState shift, QPointF local) override;
    void mouseUp(vt::ui::MouseButton button, vt::ui::ShiftState shift, QPointF local) override;

protected:
    // A kind with its own fill and stroke defaults.
    TVtRectangle(QObject *aOwner, const vt::ui::RectanglePaint &paint);

private:
    void findHost();

    QPointer<QObject> m_host;
    IYAppIntf *m_ia = nullptr;
    IYContainerIntf *m_iw = nullptr;
    QPointer<vt::ui::Control> m_rootObj;
    bool m_allowDrag = false;
    bool m_isDown = false;
    QPointF m_ptDown;
};

} // namespace vt::scene
