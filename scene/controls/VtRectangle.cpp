/*
 * Looks up two host interfaces once, at construction, and answers later questions through them.
 * The path helpers and the edit-mode test go through ia() and iw(), which check that the owner
 * still lives. A drag runs from mouseDown through mouseMove to mouseUp, which share m_isDown and
 * the press point.
 */
#include "scene/controls/VtRectangle.h"

#include "scene/intf/ObjectIntf.h"

namespace vt::scene {

using vt::ui::Control;
using vt::ui::MouseButton;
using vt::ui::ShiftState;

TVtRectangle::TVtRectangle(QObject *aOwner) : vt::ui::Rectangle(aOwner), m_host(aOwner)
{
    findHost();
}

TVtRectangle::TVtRectangle(QObject *aOwner, const vt::ui::RectanglePaint &paint)
    : vt::ui::Rectangle(aOwner, paint), m_host(aOwner)
{
    findHost();
}

void TVtRectangle::findHost()
{
    // Without capture, a release outside the control would not arrive here and m_isDown would stay
    // set.
    setAutoCapture(true);
    if (QObject *owner = m_host.data()) {
        m_ia = QueryIntf<IYAppIntf>(owner);
        m_iw = QueryIntf<IYContainerIntf>(owner);
    }
}

void TVtRectangle::SetRootObj(QObject *obj)
{
    // The cast yields null for null or a non-control, which clears the former target and so turns
    // dragging off.
    m_rootObj = qobject_cast<Control *>(obj);
}

IYAppIntf *TVtRectangle::ia() const
{
    // m_ia is a raw pointer into the owner, so it may be used only while the QPointer still holds
    // that owner.
    return m_host ? m_ia : nullptr;
}

IYContainerIntf *TVtRectangle::iw() const
{
    return m_host ? m_iw : nullptr;
}

bool TVtRectangle::IsEditMode() const
{
    IYContainerIntf *w = iw();
    return w && w->GetIsEditMode();
}

QString TVtRectangle::FullPath(const QString &s) const
{
    IYAppIntf *a = ia();
    return a ? a->FullPath(s) : s;
}

QString TVtRectangle::ShortPath(const QString &s) const
{
    IYAppIntf *a = ia();
    return a ? a->ShortPath(s) : s;
}

void TVtRectangle::mouseDown(MouseButton button, ShiftState shift, QPointF local)
{
    QPointer<TVtRectangle> self(this);
    vt::ui::Rectangle::mouseDown(button, shift, local);
    // The base handler may end in this control's deletion; self is tested first because no member
    // may be read after that.
    if (!self || button != MouseButton::Left || !m_allowDrag || !m_rootObj)
        return;
    m_isDown = true;
    m_ptDown = local;
    m_rootObj->bringToFront();
}

void TVtRectangle::mouseMove(ShiftState shift, QPointF local)
{
    QPointer<TVtRectangle> self(this);
    vt::ui::Rectangle::mouseMove(shift, local);
    if (!self || !m_isDown || !m_allowDrag || !m_rootObj)
        return;
    const QRectF r = m_rootObj->boundsRect();
    // The press point stays fixed: pressed at x 10 and now at 14, the target moves by 4. If this
    // control moves along with it, the pointer is back at local 10.
    m_rootObj->setBounds(r.left() + (local.x() - m_ptDown.x()), r.top() + (local.y() - m_ptDown.y()), r.width(),
                         r.height());
}

void TVtRectangle::mouseUp(MouseButton button, ShiftState shift, QPointF local)
{
    QPointer<TVtRectangle> self(this);
    vt::ui::Rectangle::mouseUp(button, shift, local);
    if (!self)
        return;
    if (m_isDown)
        m_ptDown = QPointF();
    m_isDown = false;
}

} // namespace vt::scene
