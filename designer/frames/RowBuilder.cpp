/*
 * Turns tables of row descriptions into working property frames. Build makes the widgets once and
 * connects their changes to the frame's handlers; Bind later ties them to the properties of the
 * object shown, and ShowRowsFor decides which rows apply to it. A user's change runs through the
 * row's closure to push, then to the row's own handler, and both stay quiet while the frame is
 * filling itself. The four frame classes at the end differ mainly in which objects they pass to
 * Bind as sources. Each built row keeps a pointer to its description, so the tables must outlive
 * the frames.
 */
#include "designer/frames/RowBuilder.h"

#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/YObjectBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace vt::frames {

namespace {

// Names the widget property that a binding reads and writes. Button and Gradient have none of
// their own: a button carries no value, and the parts of a gradient are bound one by one in Bind.
QString memberOf(TRowWidget w)
{
    switch (w) {
    case TRowWidget::Spin:
    case TRowWidget::SpinTrack:
    case TRowWidget::Track: return QStringLiteral("Value");
    case TRowWidget::Switch: return QStringLiteral("IsChecked");
    case TRowWidget::Toggle: return QStringLiteral("IsPressed");
    case TRowWidget::List: return QStringLiteral("ItemIndex");
    case TRowWidget::EditList:
    case TRowWidget::TextList:
    case TRowWidget::Edit:
    case TRowWidget::Memo: return QStringLiteral("Text");
    case TRowWidget::Color:
    case TRowWidget::ColorPanel: return QStringLiteral("Color");
    case TRowWidget::Picture: return QStringLiteral("Src");
    case TRowWidget::Tabs: return QStringLiteral("TabIndex");
    // Covers the horizontal half; Bind adds a second binding to VAlign when the row has a path2.
    case TRowWidget::AlignGrid: return QStringLiteral("HAlign");
    case TRowWidget::Button:
    case TRowWidget::Gradient: return QString();
    }
    return QString();
}

// The handler for a row that names none itself. It must suit the member given by memberOf: a List
// is bound by index and pushed by index, while an EditList is bound by text and pushed as text.
TRowPush defaultPush(TRowWidget w)
{
    switch (w) {
    case TRowWidget::Spin:
    case TRowWidget::SpinTrack:
    case TRowWidget::Track: return TRowPush::Value;
    case TRowWidget::Switch:
    case TRowWidget::Toggle: return TRowPush::Check;
    case TRowWidget::List: return TRowPush::ItemIndex;
    case TRowWidget::EditList:
    case TRowWidget::TextList:
    case TRowWidget::Edit:
    case TRowWidget::Memo: return TRowPush::Text;
    case TRowWidget::Color:
    case TRowWidget::ColorPanel: return TRowPush::Color;
    case TRowWidget::Picture: return TRowPush::Src;
    case TRowWidget::Tabs:
    case TRowWidget::AlignGrid:
    case TRowWidget::Gradient: return TRowPush::Comm;
    case TRowWidget::Button: return TRowPush::None;
    }
    return TRowPush::None;
}

// Calls the frame's handler for the kind of change. Default does nothing here, because Build has
// already replaced it by the widget's own kind.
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

// A number box that takes a typed number beyond its largest value as that
// value (400 typed into an angle box of 0..360 is 360), where the plain box
// would refuse the last keystroke and keep 40.
class TLimitSpinBox : public QDoubleSpinBox
{
public:
    QValidator::State validate(QString &input, int &pos) const override
    {
        const QValidator::State state = QDoubleSpinBox::validate(input, pos);
        if (state != QValidator::Invalid)
            return state;
        // Just input that the plain box refuses gets this far, and just a number above the maximum
        // is replaced. With two decimals and a maximum of 360, "12.345" is still refused, as its
        // fault is the third decimal and not its size.
        bool ok = false;
        const double typed = locale().toDouble(input.trimmed(), &ok);
        if (!ok || typed <= maximum())
            return state;
        input = textFromValue(maximum());
        pos = int(input.size());
        return QValidator::Acceptable;
    }
};

QDoubleSpinBox *makeSpin(const TFrameRow &r)
{
    // The decimals come before the range because the box rounds its limits to them. With the
    // default of two decimals, a limit of 0.126 would become 0.13.
    auto *s = new TLimitSpinBox;
    s->setDecimals(r.decimals);
    s->setRange(r.min, r.max);
    s->setSingleStep(r.step);
    s->setKeyboardTracking(true); // a change while typing counts
    return s;
}

// Splits a comma list and drops empty parts, so "a,,b" gives two items. Blanks around an item are
// kept.
QStringList itemsOf(const QString &items)
{
    return items.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// A wheel turn over a list pushes once, a while after its first notch: the
// notches meanwhile are taken in the same push.
class WheelDelay : public QObject
{
public:
    // Watches the list as an event filter and is its child, so the two go together.
    WheelDelay(QComboBox *list, int ms, std::function<void()> pushNow) : QObject(list), m_push(std::move(pushNow))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(ms);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // Cleared before the push, so list changes made from then on are reported at once
            // again.
            m_wheeling = false;
            m_push();
        });
        list->installEventFilter(this);
    }
    bool wheeling() const { return m_wheeling; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The timer is not restarted by later notches. With a delay of 500 ms, notches at 0, 200
        // and 400 ms lead to one push at 500 ms, with the item chosen by then. Restarting would
        // put off the push for as long as the wheel keeps turning.
        if (e->type() == QEvent::Wheel) {
            m_wheeling = true;
            if (!m_timer.isActive()) // a running timer is left running
                m_timer.start();
        }
        // The event is passed on, so the list still turns; this class delays the push and not the
        // selection.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_push;
    QTimer m_timer;
    bool m_wheeling = false;
};

} // namespace

// Makes the widgets for all rows, once per frame. In each case below, b.control is the widget that
// is bound, named and enabled, and b.field is what goes into the layout; they differ where a row
// consists of several widgets.
void TRowBuilder::Build(TFmBindBase &frame, const TFrameRows &rows)
{
    QFormLayout *form = frame.FormLayout();
    // The closures hold the frame weakly, because a handler may lead to its deletion while a
    // signal is still being worked on.
    QPointer<TFmBindBase> self(&frame);
    QHBoxLayout *line = nullptr;
    for (const TFrameRow &r : rows) {
        Built b;
        // Points into the caller's table, so rows must neither move nor be destroyed as long as
        // this builder is used.
        b.row = &r;
        const TRowPush how = r.push == TRowPush::Default ? defaultPush(r.widget) : r.push;
        // Every change: the frame's handler (silent while it fills itself),
        // then the row's own.
        auto changed = [self, how, handler = r.handler](QWidget *sender) {
            if (!self || self->IsIniting())
                return;
            push(*self, how, sender);
            // Checked a second time because the push may have deleted the frame or started a
            // refill; the row's handler must not run in either case.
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
            // The spin box counts as the control, so the row's name and enabled state go to it.
            // The track is kept apart in b.track, and each of the two reports its own changes.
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
        case TRowWidget::Toggle: {
            auto *t = new QToolButton;
            t->setCheckable(true);
            t->setText(r.label);
            // The pressed look, a translucent fill of the accent blue (clear on
            // a light or a dark palette), follows the check whoever sets it: a
            // click, or the binding showing a styled text.
            t->setStyleSheet(QStringLiteral("QToolButton:checked { background: rgba(30,144,255,130); }"));
            QObject::connect(t, &QToolButton::toggled, t, [changed, t](bool) { changed(t); });
            b.control = b.field = t;
            break;
        }
        case TRowWidget::List:
        case TRowWidget::EditList:
        case TRowWidget::TextList: {
            auto *c = new QComboBox;
            c->setEditable(r.widget == TRowWidget::EditList);
            // The items are added before the signals are connected. A filled list selects its
            // first item by itself, and that must not be reported as a user's choice.
            c->addItems(itemsOf(r.items));
            WheelDelay *wheel = nullptr;
            // A delay of zero means no delay object, and each change is then pushed at once.
            if (r.wheelDelay > 0)
                wheel = new WheelDelay(c, r.wheelDelay, [changed, c] { changed(c); });
            // While the wheel is turning, single changes are swallowed here; the delay object
            // pushes the final state when its time is up.
            auto onChange = [changed, c, wheel] {
                if (!wheel || !wheel->wheeling())
                    changed(c);
            };
            // A List reports a new index. The other two report a new text, which for the editable
            // list includes typing that matches no item.
            if (r.widget == TRowWidget::List)
                QObject::connect(c, &QComboBox::currentIndexChanged, c, onChange);
            else
                QObject::connect(c, &QComboBox::currentTextChanged, c, onChange);
            b.control = b.field = c;
            break;
        }
        case TRowWidget::Edit: {
            auto *e = new QLineEdit;
            e->setReadOnly(r.readOnly);
            QObject::connect(e, &QLineEdit::textChanged, e, [changed, e] { changed(e); });
            b.control = b.field = e;
            break;
        }
        case TRowWidget::Memo: {
            auto *m = new QPlainTextEdit;
            m->setFixedHeight(60);
            // Tab moves on to the next row, as in every other row; a tab
            // character in a theme's text is never what was meant.
            m->setTabChangesFocus(true);
            m->setReadOnly(r.readOnly);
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
        case TRowWidget::ColorPanel: {
            auto *p = new TColorPanel;
            QObject::connect(p, &TColorPanel::colorChanged, p, [changed, p] { changed(p); });
            b.control = b.field = p;
            break;
        }
        case TRowWidget::Picture: {
            auto *p = new TPictureBox;
            QObject::connect(p, &TPictureBox::srcChanged, p, [changed, p] { changed(p); });
            QObject::connect(p, &TPictureBox::importClicked, p, [self, p] {
                if (!self || !self->Host)
                    return;
                // An empty answer, as when nothing was chosen, leaves the present picture in
                // place.
                const QString chosen = self->Host->ImportPicture(p);
                if (!chosen.isEmpty())
                    p->setSrc(chosen);
            });
            b.control = b.field = p;
            break;
        }
        case TRowWidget::Tabs: {
            auto *t = new QTabBar;
            // The tabs are added before the signal is connected, since adding the first one
            // already makes it current.
            for (const QString &item : itemsOf(r.items))
                t->addTab(item);
            QObject::connect(t, &QTabBar::currentChanged, t, [changed, t, self] {
                // The change is pushed first, then the rows are shown anew for the chosen tab. The
                // refresh also runs while the frame is filling itself, when the push is silent, so
                // the rows still match the tab.
                changed(t);
                if (self)
                    self->RefreshRows();
            });
            b.control = b.field = t;
            break;
        }
        case TRowWidget::Button: {
            auto *p = new QPushButton(r.label);
            QObject::connect(p, &QPushButton::clicked, p, [changed, p] { changed(p); });
            b.control = b.field = p;
            break;
        }
        case TRowWidget::AlignGrid: {
            auto *g = new TAlignGrid(r.codes);
            QObject::connect(g, &TAlignGrid::changed, g, [changed, g] { changed(g); });
            b.control = b.field = g;
            break;
        }
        case TRowWidget::Gradient: {
            // Each part pushes its own member; the row's handler follows.
            auto *box = new QWidget;
            auto *l = new QHBoxLayout(box);
            l->setContentsMargins(0, 0, 0, 0);
            auto *start = new TColorButton;
            start->setObjectName(QStringLiteral("Start Color"));
            auto *stop = new TColorButton;
            stop->setObjectName(QStringLiteral("Stop Color"));
            auto *direction = new QComboBox;
            direction->setObjectName(QStringLiteral("Direction"));
            direction->addItems(itemsOf(r.items));
            l->addWidget(start);
            l->addWidget(stop);
            l->addWidget(direction, 1);
            // Makes one closure per kind of push, since the colours and the direction need
            // different handlers. Apart from that it follows the same rules as changed above.
            auto part = [self, handler = r.handler](TRowPush partPush) {
                return [self, handler, partPush](QWidget *sender) {
                    if (!self || self->IsIniting())
                        return;
                    push(*self, partPush, sender);
                    if (handler && self && !self->IsIniting())
                        handler(*self, sender);
                };
            };
            for (TColorButton *c : {start, stop}) {
                auto onColor = part(TRowPush::Color);
                QObject::connect(c, &TColorButton::colorChanged, c, [onColor, c] { onColor(c); });
                QObject::connect(c, &TColorButton::clicked, c, [self, c] {
                    if (self && self->Host)
                        self->Host->ShowSelectColor(c);
                });
            }
            auto onIndex = part(TRowPush::ItemIndex);
            QObject::connect(direction, &QComboBox::currentIndexChanged, direction,
                             [onIndex, direction] { onIndex(direction); });
            // The order is fixed: Bind takes start, stop and direction by the positions 0, 1 and
            // 2, and RefreshLang finds the direction list at 2.
            b.parts = {start, stop, direction};
            b.control = b.field = box;
            break;
        }
        }
        // Control and Track look rows up by this name, and it is not translated, so a lookup works
        // in any language.
        b.control->setObjectName(r.name.isEmpty() ? r.label : r.name);
        // Joins the line opened by an earlier row and gets no label of its own. If the very first
        // row asks for this, there is no line yet and it opens one.
        if (r.sameLine && line) {
            line->addWidget(b.field);
        } else {
            // Buttons and toggles carry their text themselves, so the label beside them stays
            // empty; it still exists and marks the row that opened the line.
            b.label = new QLabel(r.widget == TRowWidget::Button || r.widget == TRowWidget::Toggle ? QString() : r.label);
            auto *holder = new QWidget;
            line = new QHBoxLayout(holder);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(b.field, 1);
            form->addRow(b.label, holder);
        }
        m_rows.push_back(b);
    }
}

// The index of the first tab bar among the rows, or -1 when the frame has none. With -1, a row
// tied to a tab stays hidden.
int TRowBuilder::currentTab() const
{
    for (const Built &b : m_rows)
        if (auto *t = qobject_cast<QTabBar *>(b.control))
            return t->currentIndex();
    return -1;
}

// A row is shown when its own rule accepts the object and its tab is the current one. With tab 0
// in front, a row with onTab 1 is hidden, and a row with a negative onTab ignores the tabs. The
// object is remembered so that RefreshRows can repeat this after a change.
void TRowBuilder::ShowRowsFor(QObject *obj)
{
    m_shown = obj;
    const int tab = currentTab();
    for (const Built &b : m_rows) {
        const bool shown =
            (!b.row->shownFor || b.row->shownFor(obj)) && (b.row->onTab < 0 || b.row->onTab == tab);
        if (b.label)
            b.label->setVisible(shown);
        b.field->setVisible(shown);
        // The holder follows the row that opened the line, recognised by its label. Rows that
        // joined the line hide just their own field; when the opening row is hidden, the whole
        // line goes with it.
        if (b.field->parentWidget() && b.label)
            b.field->parentWidget()->setVisible(shown);
        if (b.row->enabledFor)
            b.control->setEnabled(b.row->enabledFor(obj));
    }
}

void TRowBuilder::RefreshRows()
{
    ShowRowsFor(m_shown);
}

// Picks the object a row's path starts from. A Control row falls back to the shown object, which
// serves objects that are no controls; the other kinds may give null when the frame has nothing of
// that sort.
QObject *TRowBuilder::sourceOf(const TFrameRow &r, QObject *control, QObject *behaviour, QObject *effect,
                               QObject *object) const
{
    switch (r.source) {
    case TRowSource::Control: return control ? control : object;
    case TRowSource::Behaviour: return behaviour;
    case TRowSource::Effect: return effect;
    case TRowSource::Object: return object;
    }
    return nullptr;
}

// Ties the rows to a new set of objects. For each row the lists and picture paths are prepared
// first, then the bindings are made and last the row's fill function runs, so it has the final
// word on what the widget shows.
void TRowBuilder::Bind(TFmBindBase &frame, QObject *control, QObject *behaviour, QObject *effect, QObject *object)
{
    // The list is emptied before the adapters are deleted, so no entry for a dying adapter is left
    // in it. Those already gone with their parent are null in their guarded pointers, and deleting
    // null does nothing.
    for (const QPointer<QObject> &a : std::exchange(m_adapters, {}))
        delete a.data();
    // The earlier bindings are merely forgotten here. Unbind is the call that deletes them.
    m_bindings.clear();
    auto bind = [&](QObject *widget, const QString &member, QObject *to, const QString &path,
                    TBindConversion conversion = TBindConversion::Auto) {
        if (TBindExpression *made =
                frame.BDPro(widget, member, to, path, TExpressionDirection::Bidirectional, conversion))
            m_bindings.append(made);
    };
    for (const Built &b : m_rows) {
        const TFrameRow &r = *b.row;
        // Lists that depend on the object are refilled before binding, so that the bound value
        // finds its item. The signals are blocked and the selection is cleared, which keeps the
        // refill from writing an item into the object.
        if (r.itemsFor) {
            if (auto *c = qobject_cast<QComboBox *>(b.control)) {
                const QSignalBlocker block(c);
                c->clear();
                c->addItems(r.itemsFor(frame, object));
                c->setCurrentIndex(-1);
            }
        }
        if (r.fallbackPicture)
            if (auto *p = qobject_cast<TPictureBox *>(b.control)) {
                const QSignalBlocker block(p);
                p->setRootPath(frame.RootPath());
                p->setFallbackPicture(r.fallbackPicture());
            }
        if (auto *p = qobject_cast<TPictureBox *>(b.control))
            p->setRootPath(frame.RootPath());
        QObject *source = sourceOf(r, control, behaviour, effect, object);
        // The path leads to a gradient object and not to a plain value, so an adapter with three
        // simple properties is put between it and the widgets. The frame is the adapter's parent
        // and m_adapters keeps track of it for the next Bind.
        if (r.widget == TRowWidget::Gradient && source && !r.path.trimmed().isEmpty()) {
            auto *gradient = ui::PropertyByPath(source, r.path).value<QObject *>();
            // Without a gradient there is nothing to adapt. The row stays unbound, and its fill
            // function is not called either.
            if (!gradient)
                continue;
            auto *access = new TGradientAccess(gradient, &frame);
            m_adapters.append(access);
            bind(b.parts.at(0), QStringLiteral("Color"), access, QStringLiteral("StartColor"));
            bind(b.parts.at(1), QStringLiteral("Color"), access, QStringLiteral("StopColor"));
            bind(b.parts.at(2), QStringLiteral("ItemIndex"), access, QStringLiteral("Direction"));
            continue;
        }
        // A row without a path gets no binding; its content comes from its fill function, if it
        // has one.
        if (!r.path.trimmed().isEmpty()) {
            const QString member = memberOf(r.widget);
            bind(b.control, member, source, r.path, r.conversion);
            if (r.widget == TRowWidget::AlignGrid && !r.path2.trimmed().isEmpty())
                bind(b.control, QStringLiteral("VAlign"), source, r.path2, r.conversion);
            if (b.track) {
                bind(b.track, member, source, r.path, r.conversion);
                // The spin box and its track follow each other.
                bind(b.track, member, b.control, member);
            }
        }
        if (r.fill)
            r.fill(frame, b.control, object);
    }
}

// Deletes the bindings made by the last Bind. The list is emptied first, and bindings deleted
// elsewhere in the meantime have become null and do no harm.
void TRowBuilder::Unbind()
{
    for (const QPointer<TBindExpression> &b : std::exchange(m_bindings, {}))
        delete b.data();
}

// Translates from the texts in the row table and not from what the widgets show, so switching the
// language several times works each time from the same source.
void TRowBuilder::RefreshLang(const TFmBase &frame)
{
    for (const Built &b : m_rows) {
        const TFrameRow &r = *b.row;
        // Empty labels belong to buttons and toggles and must stay empty, or the text would appear
        // twice.
        if (b.label && !b.label->text().isEmpty())
            b.label->setText(frame.Lang(r.label));
        // A control is named by its row (a person's screen reader, a test
        // driving the program): "Left", "Bold", "Font Color".
        const QString spoken = frame.Lang(r.name.isEmpty() ? r.label : r.name);
        b.control->setAccessibleName(spoken);
        if (auto *colour = qobject_cast<TColorButton *>(b.control))
            colour->button()->setAccessibleName(spoken);
        // A spin box's track beside it, or a track alone.
        if (auto *track = b.track ? b.track : qobject_cast<TFloatTrack *>(b.control))
            track->slider()->setAccessibleName(spoken);
        if (auto *combo = qobject_cast<QComboBox *>(b.control); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(spoken);
        if (auto *p = qobject_cast<QPushButton *>(b.control))
            p->setText(frame.Lang(r.label));
        // Lists filled by itemsFor keep what Bind put into them; rows without items have nothing
        // more to translate.
        if (r.items.isEmpty() || r.itemsFor)
            continue;
        const QStringList items = frame.GetLangSl(r.items);
        QComboBox *list = qobject_cast<QComboBox *>(b.control);
        if (!list && r.widget == TRowWidget::Gradient)
            list = qobject_cast<QComboBox *>(b.parts.value(2));
        if (list) {
            // Clearing and refilling changes the selection twice. Unblocked, each change would be
            // pushed into the object as if the user had made it.
            const QSignalBlocker block(list);
            const int index = list->currentIndex();
            const QString text = list->currentText();
            list->clear();
            list->addItems(items);
            // An editable list gets back its text, which may be typed and match no item. Other
            // lists get back their index, because the item's text may differ in the new language.
            if (list->isEditable())
                list->setCurrentText(text);
            else
                list->setCurrentIndex(index);
        } else if (auto *t = qobject_cast<QTabBar *>(b.control)) {
            // Stops at the shorter of the two counts, so a translation with fewer items leaves the
            // remaining tabs with their old text.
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

// The track beside a spin box. A row that is just a track gives null here, as its track is the
// control itself and is found through Control.
TFloatTrack *TRowBuilder::Track(const QString &name) const
{
    for (const Built &b : m_rows)
        if (b.control->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return b.track;
    return nullptr;
}

// ---- frames made of rows --------------------------------------------------------

namespace {

// The object name is what the panel's Frame and VisibleFrames report for this frame.
void applySpec(TFmPropBase &frame, const TRowFrameSpec &spec)
{
    frame.setObjectName(spec.name);
}

// A spec may compute the caption from the shown object; otherwise its fixed caption is used. The
// result is translated in both cases.
void captionFor(TFmPropBase &frame, const TRowFrameSpec &spec, const RShownObj &shown)
{
    const QString caption = spec.captionFor ? spec.captionFor(shown) : spec.caption;
    frame.SetCaption(frame.Lang(caption));
}

} // namespace

TFmYConRows::TFmYConRows(TRowFrameSpec spec, QWidget *parent) : TFmYConBase(parent), m_spec(std::move(spec))
{
    applySpec(*this, m_spec);
    // m_spec is already in place here, so the builder can keep pointers into the table. A spec
    // without rows leaves the frame empty.
    if (m_spec.rows)
        m_builder.Build(*this, *m_spec.rows);
}

bool TFmYConRows::CanVisible(const RShownObj &aObj)
{
    // With ownRule the spec decides alone and may accept objects the base class would refuse.
    // Without it, both the base class and the spec, where it has a rule, must agree.
    if (m_spec.ownRule && m_spec.applies)
        return m_spec.applies(aObj);
    return TFmYConBase::CanVisible(aObj) && (!m_spec.applies || m_spec.applies(aObj));
}

void TFmYConRows::UpdateDataCon(ui::Control *aCon)
{
    TFmYConBase::UpdateDataCon(aCon);
    captionFor(*this, m_spec, Shown);
    // The base class has run before this, so yobj is read after its update. The control also
    // serves as the object, and rows asking for an effect find none here.
    m_builder.Bind(*this, aCon, yobj.data(), nullptr, aCon);
    // Comes after Bind, which may have changed the current tab that the visibility of rows depends
    // on.
    m_builder.ShowRowsFor(aCon);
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
    // The object need not be a control: the cast then gives null, and Control rows use the object
    // itself through sourceOf.
    m_builder.Bind(*this, qobject_cast<ui::Control *>(aObj.obj()), yobj.data(), nullptr, aObj.obj());
    m_builder.ShowRowsFor(aObj.obj());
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
    // Just the object is passed, so Control and Object rows both start from it, while Behaviour
    // and Effect rows have no source.
    m_builder.Bind(*this, nullptr, nullptr, nullptr, aObj.obj());
    m_builder.ShowRowsFor(aObj.obj());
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
    // The effect is passed twice, as effect and as object, so Control, Effect and Object rows all
    // start from it. Without an effect nothing is bound.
    if (ef)
        m_builder.Bind(*this, nullptr, nullptr, ef.data(), ef.data());
}

void TFmEfRows::RefreshLang()
{
    TFmEfBase::RefreshLang();
    // Takes the fixed caption directly; a captionFor function in the spec is not consulted for
    // effect frames.
    SetCaption(Lang(m_spec.caption));
    m_builder.RefreshLang(*this);
}

} // namespace vt::frames
