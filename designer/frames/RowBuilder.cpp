#include "designer/frames/RowBuilder.h"

#include "platform/ui/Control.h"
#include "scene/YObjectBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>

namespace vt::frames {

namespace {

QString memberOf(TRowWidget w)
{
    switch (w) {
    case TRowWidget::Spin:
    case TRowWidget::SpinTrack:
    case TRowWidget::Track: return QStringLiteral("Value");
    case TRowWidget::Switch: return QStringLiteral("IsChecked");
    case TRowWidget::List: return QStringLiteral("ItemIndex");
    case TRowWidget::EditList:
    case TRowWidget::Edit:
    case TRowWidget::Memo: return QStringLiteral("Text");
    case TRowWidget::Color: return QStringLiteral("Color");
    case TRowWidget::Picture: return QStringLiteral("Src");
    case TRowWidget::Tabs: return QStringLiteral("TabIndex");
    }
    return QString();
}

TRowPush defaultPush(TRowWidget w)
{
    switch (w) {
    case TRowWidget::Spin:
    case TRowWidget::SpinTrack:
    case TRowWidget::Track: return TRowPush::Value;
    case TRowWidget::Switch: return TRowPush::Check;
    case TRowWidget::List: return TRowPush::ItemIndex;
    case TRowWidget::EditList:
    case TRowWidget::Edit:
    case TRowWidget::Memo: return TRowPush::Text;
    case TRowWidget::Color: return TRowPush::Color;
    case TRowWidget::Picture: return TRowPush::Src;
    case TRowWidget::Tabs: return TRowPush::Comm;
    }
    return TRowPush::None;
}

void push(TFmBindBase &frame, TRowPush how, QObject *sender)
{
    switch (how) {
    case TRowPush::Default:
    case TRowPush::None: break;
    case TRowPush::Value: frame.ValueChanged(sender); break;
    case TRowPush::ValueSelection: frame.ValueSelectionChanged(sender); break;
    case TRowPush::Check: frame.CheckChanged(sender); break;
    case TRowPush::CheckSelection: frame.CheckSelectionChanged(sender); break;
    case TRowPush::Text: frame.TextChanged(sender); break;
    case TRowPush::TextSelection: frame.TextSelectionChanged(sender); break;
    case TRowPush::Color: frame.ColorChanged(sender); break;
    case TRowPush::ItemIndex: frame.ItemIndexChanged(sender); break;
    case TRowPush::Src: frame.SrcChanged(sender); break;
    case TRowPush::Comm: frame.CommChanged(sender); break;
    case TRowPush::CommSelection: frame.CommSelectionChanged(sender); break;
    }
}

QDoubleSpinBox *makeSpin(const TFrameRow &r)
{
    auto *s = new QDoubleSpinBox;
    s->setDecimals(r.decimals);
    s->setRange(r.min, r.max);
    s->setSingleStep(r.step);
    s->setKeyboardTracking(true); // a change while typing counts
    return s;
}

} // namespace

void TRowBuilder::Build(TFmBindBase &frame, const TFrameRows &rows)
{
    QFormLayout *form = frame.FormLayout();
    QPointer<TFmBindBase> self(&frame);
    for (const TFrameRow &r : rows) {
        Built b;
        b.row = &r;
        b.label = new QLabel(r.label);
        const TRowPush how = r.push == TRowPush::Default ? defaultPush(r.widget) : r.push;
        // Every change: the frame's handler (silent while it fills itself),
        // then the row's own.
        auto changed = [self, how, handler = r.handler](QWidget *sender) {
            if (!self || self->IsIniting())
                return;
            push(*self, how, sender);
            if (handler && self && !self->IsIniting())
                handler(*self, sender);
        };
        switch (r.widget) {
        case TRowWidget::Spin: {
            auto *s = makeSpin(r);
            QObject::connect(s, &QDoubleSpinBox::valueChanged, s, [changed, s] { changed(s); });
            b.control = b.field = s;
            break;
        }
        case TRowWidget::SpinTrack: {
            auto *s = makeSpin(r);
            auto *t = new TFloatTrack;
            t->setRange(r.min, r.max);
            auto *box = new QWidget;
            auto *l = new QHBoxLayout(box);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(s);
            l->addWidget(t, 1);
            QObject::connect(s, &QDoubleSpinBox::valueChanged, s, [changed, s] { changed(s); });
            QObject::connect(t, &TFloatTrack::valueChanged, t, [changed, t] { changed(t); });
            b.control = s;
            b.track = t;
            b.field = box;
            break;
        }
        case TRowWidget::Track: {
            auto *t = new TFloatTrack;
            t->setRange(r.min, r.max);
            QObject::connect(t, &TFloatTrack::valueChanged, t, [changed, t] { changed(t); });
            b.control = b.field = t;
            break;
        }
        case TRowWidget::Switch: {
            auto *c = new QCheckBox;
            QObject::connect(c, &QCheckBox::toggled, c, [changed, c] { changed(c); });
            b.control = b.field = c;
            break;
        }
        case TRowWidget::List:
        case TRowWidget::EditList: {
            auto *c = new QComboBox;
            c->setEditable(r.widget == TRowWidget::EditList);
            c->addItems(r.items.split(QLatin1Char(','), Qt::SkipEmptyParts));
            if (r.widget == TRowWidget::EditList)
                QObject::connect(c, &QComboBox::currentTextChanged, c, [changed, c] { changed(c); });
            else
                QObject::connect(c, &QComboBox::currentIndexChanged, c, [changed, c] { changed(c); });
            b.control = b.field = c;
            break;
        }
        case TRowWidget::Edit: {
            auto *e = new QLineEdit;
            QObject::connect(e, &QLineEdit::textChanged, e, [changed, e] { changed(e); });
            b.control = b.field = e;
            break;
        }
        case TRowWidget::Memo: {
            auto *m = new QPlainTextEdit;
            m->setFixedHeight(60);
            QObject::connect(m, &QPlainTextEdit::textChanged, m, [changed, m] { changed(m); });
            b.control = b.field = m;
            break;
        }
        case TRowWidget::Color: {
            auto *c = new TColorButton;
            QObject::connect(c, &TColorButton::colorChanged, c, [changed, c] { changed(c); });
            QObject::connect(c, &TColorButton::clicked, c, [self, c] {
                if (self && self->Host)
                    self->Host->ShowSelectColor(c);
            });
            b.control = b.field = c;
            break;
        }
        case TRowWidget::Picture: {
            auto *p = new TPictureBox;
            QObject::connect(p, &TPictureBox::srcChanged, p, [changed, p] { changed(p); });
            QObject::connect(p, &TPictureBox::importClicked, p, [self, p] {
                if (!self || !self->Host)
                    return;
                const QString chosen = self->Host->ImportPicture(p);
                if (!chosen.isEmpty())
                    p->setSrc(chosen);
            });
            b.control = b.field = p;
            break;
        }
        case TRowWidget::Tabs: {
            auto *t = new QTabBar;
            for (const QString &item : r.items.split(QLatin1Char(','), Qt::SkipEmptyParts))
                t->addTab(item);
            QObject::connect(t, &QTabBar::currentChanged, t, [changed, t] { changed(t); });
            b.control = b.field = t;
            break;
        }
        }
        b.control->setObjectName(r.name.isEmpty() ? r.label : r.name);
        form->addRow(b.label, b.field);
        m_rows.push_back(b);
    }
}

void TRowBuilder::ShowRowsFor(QObject *obj)
{
    for (const Built &b : m_rows) {
        const bool shown = !b.row->shownFor || b.row->shownFor(obj);
        b.label->setVisible(shown);
        b.field->setVisible(shown);
    }
}

void TRowBuilder::Bind(TFmBindBase &frame, QObject *control, QObject *behaviour, QObject *effect, QObject *object)
{
    for (const Built &b : m_rows) {
        const TFrameRow &r = *b.row;
        if (r.path.trimmed().isEmpty())
            continue;
        QObject *source = nullptr;
        switch (r.source) {
        case TRowSource::Control: source = control ? control : object; break;
        case TRowSource::Behaviour: source = behaviour; break;
        case TRowSource::Effect: source = effect; break;
        case TRowSource::Object: source = object; break;
        }
        const QString member = memberOf(r.widget);
        frame.BDPro(b.control, member, source, r.path, TExpressionDirection::Bidirectional, r.conversion);
        if (b.track) {
            frame.BDPro(b.track, member, source, r.path, TExpressionDirection::Bidirectional, r.conversion);
            // The spin box and its track follow each other.
            frame.BDPro(b.track, member, b.control, member);
        }
    }
}

void TRowBuilder::RefreshLang(const TFmBase &frame)
{
    for (const Built &b : m_rows) {
        const TFrameRow &r = *b.row;
        b.label->setText(frame.Lang(r.label));
        if (r.items.isEmpty())
            continue;
        const QStringList items = frame.GetLangSl(r.items);
        if (auto *c = qobject_cast<QComboBox *>(b.control)) {
            const QSignalBlocker block(c);
            const int index = c->currentIndex();
            const QString text = c->currentText();
            c->clear();
            c->addItems(items);
            if (c->isEditable())
                c->setCurrentText(text);
            else
                c->setCurrentIndex(index);
        } else if (auto *t = qobject_cast<QTabBar *>(b.control)) {
            for (int i = 0; i < t->count() && i < items.size(); ++i)
                t->setTabText(i, items.at(i));
        }
    }
}

QWidget *TRowBuilder::Control(const QString &name) const
{
    for (const Built &b : m_rows)
        if (b.control->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return b.control;
    return nullptr;
}

TFloatTrack *TRowBuilder::Track(const QString &name) const
{
    for (const Built &b : m_rows)
        if (b.control->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return b.track;
    return nullptr;
}

// ---- frames made of rows --------------------------------------------------------

namespace {

void applySpec(TFmPropBase &frame, const TRowFrameSpec &spec)
{
    frame.setObjectName(spec.name);
}

void captionFor(TFmPropBase &frame, const TRowFrameSpec &spec, const RShownObj &shown)
{
    const QString caption = spec.captionFor ? spec.captionFor(shown) : spec.caption;
    frame.SetCaption(frame.Lang(caption));
}

} // namespace

TFmYConRows::TFmYConRows(TRowFrameSpec spec, QWidget *parent) : TFmYConBase(parent), m_spec(std::move(spec))
{
    applySpec(*this, m_spec);
    if (m_spec.rows)
        m_builder.Build(*this, *m_spec.rows);
}

bool TFmYConRows::CanVisible(const RShownObj &aObj)
{
    if (m_spec.ownRule && m_spec.applies)
        return m_spec.applies(aObj);
    return TFmYConBase::CanVisible(aObj) && (!m_spec.applies || m_spec.applies(aObj));
}

void TFmYConRows::UpdateDataCon(ui::Control *aCon)
{
    TFmYConBase::UpdateDataCon(aCon);
    captionFor(*this, m_spec, Shown);
    m_builder.ShowRowsFor(aCon);
    m_builder.Bind(*this, aCon, yobj.data(), nullptr, aCon);
}

void TFmYConRows::RefreshLang()
{
    TFmYConBase::RefreshLang();
    captionFor(*this, m_spec, Shown);
    m_builder.RefreshLang(*this);
}

TFmYObjRows::TFmYObjRows(TRowFrameSpec spec, QWidget *parent) : TFmYObjBase(parent), m_spec(std::move(spec))
{
    applySpec(*this, m_spec);
    if (m_spec.rows)
        m_builder.Build(*this, *m_spec.rows);
}

bool TFmYObjRows::CanVisible(const RShownObj &aObj)
{
    return TFmYObjBase::CanVisible(aObj) && (!m_spec.applies || m_spec.applies(aObj));
}

void TFmYObjRows::UpdateData(const RShownObj &aObj)
{
    TFmYObjBase::UpdateData(aObj);
    captionFor(*this, m_spec, aObj);
    m_builder.ShowRowsFor(aObj.obj());
    m_builder.Bind(*this, qobject_cast<ui::Control *>(aObj.obj()), yobj.data(), nullptr, aObj.obj());
}

void TFmYObjRows::RefreshLang()
{
    TFmYObjBase::RefreshLang();
    captionFor(*this, m_spec, Shown);
    m_builder.RefreshLang(*this);
}

TFmBindRows::TFmBindRows(TRowFrameSpec spec, QWidget *parent) : TFmBindBase(parent), m_spec(std::move(spec))
{
    applySpec(*this, m_spec);
    if (m_spec.rows)
        m_builder.Build(*this, *m_spec.rows);
}

bool TFmBindRows::CanVisible(const RShownObj &aObj)
{
    // Commands are no components: their frames take them by their own rule.
    if (m_spec.applies)
        return m_spec.applies(aObj);
    return TFmBindBase::CanVisible(aObj);
}

void TFmBindRows::UpdateData(const RShownObj &aObj)
{
    TFmBindBase::UpdateData(aObj);
    captionFor(*this, m_spec, aObj);
    m_builder.ShowRowsFor(aObj.obj());
    m_builder.Bind(*this, nullptr, nullptr, nullptr, aObj.obj());
}

void TFmBindRows::RefreshLang()
{
    TFmBindBase::RefreshLang();
    captionFor(*this, m_spec, Shown);
    m_builder.RefreshLang(*this);
}

TFmEfRows::TFmEfRows(TRowFrameSpec spec, QString effectClass, QWidget *parent)
    : TFmEfBase(parent), m_spec(std::move(spec)), m_class(std::move(effectClass))
{
    applySpec(*this, m_spec);
    if (m_spec.rows)
        m_builder.Build(*this, *m_spec.rows);
}

void TFmEfRows::UpdateData(const RShownObj &aObj)
{
    TFmEfBase::UpdateData(aObj);
    if (ef)
        m_builder.Bind(*this, nullptr, nullptr, ef.data(), ef.data());
}

void TFmEfRows::RefreshLang()
{
    TFmEfBase::RefreshLang();
    SetCaption(Lang(m_spec.caption));
    m_builder.RefreshLang(*this);
}

} // namespace vt::frames
