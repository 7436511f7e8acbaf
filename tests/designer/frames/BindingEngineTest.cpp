// The binding engine: each member and conversion both ways, as one table;
// then the rules that span bindings: no echo, the before-assign hook's
// change and veto, a spin box and its track following each other, a
// member notification reaching the paths below it, clearing, and the
// after-assign hook reaching the frame.
#include "BoundObject.h"

#include "designer/frames/Bindings.h"
#include "designer/frames/FrameBases.h"
#include "designer/frames/FrameWidgets.h"
#include "platform/ui/PropertyResolver.h"
#include "themes/ProgramConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vt::frames;

namespace {

// Sets a widget's value as a user would, but without its signals: the test
// then notifies the list itself, as a frame's change handler does.
template <class W, class F>
void edit(W *w, F f)
{
    // Holds until the function returns, so it covers the whole of f. Without it the edit itself
    // would raise the widget's change signal, and the tests that expect a signal count of zero
    // would fail.
    const QSignalBlocker block(w);
    f(w);
}

// One row of the table, played through in the order of its fields: initial goes into the object
// and must be shown on activation, userEdit changes the control and expectStored must arrive in
// the object, then later goes into the object and must be shown again. The values may have another
// type than the property, which is how the conversions are covered.
struct Case
{
    const char *what;
    // Returns a new widget without a parent; the caller owns it.
    std::function<QWidget *()> make;
    // The spelling varies on purpose across rows, "Value" and "value", "Color" and "color", so
    // names have to match without regard to case.
    const char *member;
    // May be dotted, as in "Position.X"; the part before the first dot is what the test later
    // notifies.
    const char *path;
    QVariant initial;                               // written into the object first
    std::function<void(QWidget *)> expectShown;     // after activation
    std::function<void(QWidget *)> userEdit;        // the control changes
    QVariant expectStored;                          // the object's value then
    QVariant later;                                 // the object changes
    std::function<void(QWidget *)> expectFollowed;  // after notifying the object
    // Connects the given callback to the signal the widget sends for this member, so the test can
    // count signals without knowing the widget's class.
    std::function<void(QWidget *, std::function<void()>)> onChange; // the widget's own change signal
};

// The entries stand in the order of the enumeration's ordinals, None 0 to Bitmap 3, because the
// binding matches the list by index and not by text.
QComboBox *modeList()
{
    auto *c = new QComboBox;
    c->addItems({"None", "Solid", "Gradient", "Bitmap"});
    return c;
}

const std::vector<Case> &cases()
{
    // Built on the first call and kept. The rows hold functions, so no widget exists until a test
    // calls make. In the first row Gradient shows index 2, picking index 3 stores Bitmap, and the
    // plain number 1 then brings the list to Solid.
    static const std::vector<Case> table = {
        {"enumeration by ordinal (list)", [] { return modeList(); }, "ItemIndex", "Mode",
         QVariant::fromValue(BoundObject::Mode::Gradient),
         [](QWidget *w) { EXPECT_EQ(static_cast<QComboBox *>(w)->currentIndex(), 2); },
         [](QWidget *w) { edit(static_cast<QComboBox *>(w), [](QComboBox *c) { c->setCurrentIndex(3); }); },
         QVariant::fromValue(BoundObject::Mode::Bitmap), QVariant(1),
         [](QWidget *w) { EXPECT_EQ(static_cast<QComboBox *>(w)->currentIndex(), 1); },
         [](QWidget *w, std::function<void()> f) {
             // The widget is also the context object, so the connection ends with it. The callback
             // takes no arguments, and Qt drops those of the signal.
             QObject::connect(static_cast<QComboBox *>(w), &QComboBox::currentIndexChanged, w, f);
         }},
        {"enumeration by ordinal (tabs)",
         [] {
             // A tab bar makes its first tab current by itself, so the expected index 1 shows that
             // activation really moved it. This row's later value is the text "gradient", which
             // has to find the enumerator despite its lower case and select tab 2.
             auto *t = new QTabBar;
             for (const char *n : {"None", "Solid", "Gradient", "Bitmap"})
                 t->addTab(QString::fromLatin1(n));
             return t;
         },
         "TabIndex", "Mode", QVariant::fromValue(BoundObject::Mode::Solid),
         [](QWidget *w) { EXPECT_EQ(static_cast<QTabBar *>(w)->currentIndex(), 1); },
         [](QWidget *w) { edit(static_cast<QTabBar *>(w), [](QTabBar *t) { t->setCurrentIndex(0); }); },
         QVariant::fromValue(BoundObject::Mode::None), QVariant(QStringLiteral("gradient")),
         [](QWidget *w) { EXPECT_EQ(static_cast<QTabBar *>(w)->currentIndex(), 2); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<QTabBar *>(w), &QTabBar::currentChanged, w, f);
         }},
        {"float",
         [] {
             auto *s = new QDoubleSpinBox;
             // A spin box rounds to its decimals, and 0.25 and 0.75 need both of them.
             s->setDecimals(2);
             s->setRange(0, 1);
             return s;
         },
         "Value", "Opacity", QVariant(0.25),
         [](QWidget *w) { EXPECT_DOUBLE_EQ(static_cast<QDoubleSpinBox *>(w)->value(), 0.25); },
         [](QWidget *w) { edit(static_cast<QDoubleSpinBox *>(w), [](QDoubleSpinBox *s) { s->setValue(0.75); }); },
         QVariant(0.75), QVariant(0.5),
         [](QWidget *w) { EXPECT_DOUBLE_EQ(static_cast<QDoubleSpinBox *>(w)->value(), 0.5); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<QDoubleSpinBox *>(w), &QDoubleSpinBox::valueChanged, w, f);
         }},
        {"float into an integer, half to even",
         [] {
             auto *s = new QDoubleSpinBox;
             // One decimal is needed to hold 20.5. Rounding half to even turns that into 20, while
             // rounding half up would store 21, so the row tells the two apart.
             s->setDecimals(1);
             s->setRange(0, 100);
             return s;
         },
         "value", "Size", QVariant(12),
         [](QWidget *w) { EXPECT_DOUBLE_EQ(static_cast<QDoubleSpinBox *>(w)->value(), 12); },
         [](QWidget *w) { edit(static_cast<QDoubleSpinBox *>(w), [](QDoubleSpinBox *s) { s->setValue(20.5); }); },
         QVariant(20), QVariant(7),
         [](QWidget *w) { EXPECT_DOUBLE_EQ(static_cast<QDoubleSpinBox *>(w)->value(), 7); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<QDoubleSpinBox *>(w), &QDoubleSpinBox::valueChanged, w, f);
         }},
        {"number as text in the user's locale", [] { return new QLineEdit; }, "Text", "Opacity", QVariant(0.25),
         [](QWidget *w) { EXPECT_EQ(static_cast<QLineEdit *>(w)->text(), QStringLiteral("0,25")); },
         [](QWidget *w) { edit(static_cast<QLineEdit *>(w), [](QLineEdit *e) { e->setText(QStringLiteral("1,5")); }); },
         QVariant(1.5), QVariant(0.125),
         [](QWidget *w) { EXPECT_EQ(static_cast<QLineEdit *>(w)->text(), QStringLiteral("0,125")); },
         [](QWidget *w, std::function<void()> f) {
             // textChanged also fires when code sets the text, unlike textEdited, so a write by
             // the engine that was not silenced would be counted.
             QObject::connect(static_cast<QLineEdit *>(w), &QLineEdit::textChanged, w, f);
         }},
        {"colour as 32-bit ARGB", [] { return new TColorButton; }, "Color", "Argb", QVariant(0x80FF0000u),
         [](QWidget *w) { EXPECT_EQ(static_cast<TColorButton *>(w)->color(), QColor(255, 0, 0, 128)); },
         [](QWidget *w) {
             // Alpha is the top byte: 64 is 0x40 and blue 255 is 0xFF in the lowest byte, which
             // gives the expected 0x400000FF.
             edit(static_cast<TColorButton *>(w), [](TColorButton *b) { b->setColor(QColor(0, 0, 255, 64)); });
         },
         QVariant(0x400000FFu), QVariant(0xFF00FF00u),
         [](QWidget *w) { EXPECT_EQ(static_cast<TColorButton *>(w)->color(), QColor(0, 255, 0, 255)); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<TColorButton *>(w), &TColorButton::colorChanged, w, f);
         }},
        {"colour", [] { return new TColorButton; }, "color", "Color", QVariant(QColor(1, 2, 3, 4)),
         [](QWidget *w) { EXPECT_EQ(static_cast<TColorButton *>(w)->color(), QColor(1, 2, 3, 4)); },
         [](QWidget *w) {
             // Afterwards this row's object receives the number 0xFF102030 although its property
             // is a colour, so the conversion from number to QColor is covered as well.
             edit(static_cast<TColorButton *>(w), [](TColorButton *b) { b->setColor(QColor(9, 8, 7, 255)); });
         },
         QVariant(QColor(9, 8, 7, 255)), QVariant(0xFF102030u),
         [](QWidget *w) { EXPECT_EQ(static_cast<TColorButton *>(w)->color(), QColor(0x10, 0x20, 0x30)); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<TColorButton *>(w), &TColorButton::colorChanged, w, f);
         }},
        {"check", [] { return new QCheckBox; }, "IsChecked", "Locked", QVariant(true),
         [](QWidget *w) { EXPECT_TRUE(static_cast<QCheckBox *>(w)->isChecked()); },
         [](QWidget *w) { edit(static_cast<QCheckBox *>(w), [](QCheckBox *c) { c->setChecked(false); }); },
         QVariant(false), QVariant(QStringLiteral("true")),
         [](QWidget *w) { EXPECT_TRUE(static_cast<QCheckBox *>(w)->isChecked()); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<QCheckBox *>(w), &QCheckBox::toggled, w, f);
         }},
        {"pressed toggle button",
         [] {
             auto *b = new QToolButton;
             // A tool button is not checkable by default and ignores setChecked until it is, so
             // the edit below would change nothing.
             b->setCheckable(true);
             return b;
         },
         "IsPressed", "Locked", QVariant(false),
         [](QWidget *w) { EXPECT_FALSE(static_cast<QToolButton *>(w)->isChecked()); },
         [](QWidget *w) { edit(static_cast<QToolButton *>(w), [](QToolButton *b) { b->setChecked(true); }); },
         QVariant(true), QVariant(false),
         [](QWidget *w) { EXPECT_FALSE(static_cast<QToolButton *>(w)->isChecked()); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<QToolButton *>(w), &QToolButton::toggled, w, f);
         }},
        {"dotted path into a sub-object",
         [] {
             auto *s = new QDoubleSpinBox;
             // The default range of a QDoubleSpinBox starts at 0, which would turn the edit to -40
             // into 0.
             s->setRange(-999999, 999999);
             return s;
         },
         "Value", "Position.X", QVariant(12.0),
         [](QWidget *w) { EXPECT_DOUBLE_EQ(static_cast<QDoubleSpinBox *>(w)->value(), 12); },
         [](QWidget *w) { edit(static_cast<QDoubleSpinBox *>(w), [](QDoubleSpinBox *s) { s->setValue(-40); }); },
         QVariant(-40.0), QVariant(3.0),
         [](QWidget *w) { EXPECT_DOUBLE_EQ(static_cast<QDoubleSpinBox *>(w)->value(), 3); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<QDoubleSpinBox *>(w), &QDoubleSpinBox::valueChanged, w, f);
         }},
        {"text of a memo", [] { return new QPlainTextEdit; }, "Text", "Caption", QVariant(QStringLiteral("a\nb")),
         [](QWidget *w) { EXPECT_EQ(static_cast<QPlainTextEdit *>(w)->toPlainText(), QStringLiteral("a\nb")); },
         [](QWidget *w) {
             // The placeholder is ordinary text to the binding and must reach the object
             // unexpanded.
             edit(static_cast<QPlainTextEdit *>(w), [](QPlainTextEdit *m) { m->setPlainText(QStringLiteral("${clock.time}")); });
         },
         QVariant(QStringLiteral("${clock.time}")), QVariant(QStringLiteral("x")),
         [](QWidget *w) { EXPECT_EQ(static_cast<QPlainTextEdit *>(w)->toPlainText(), QStringLiteral("x")); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<QPlainTextEdit *>(w), &QPlainTextEdit::textChanged, w, f);
         }},
        {"text of an editable list",
         [] {
             auto *c = new QComboBox;
             // In a list that is not editable, setCurrentText merely selects a matching entry, so
             // "typed", which is no entry, would have no effect.
             c->setEditable(true);
             c->addItems({"one", "two"});
             return c;
         },
         "Text", "Caption", QVariant(QStringLiteral("two")),
         [](QWidget *w) { EXPECT_EQ(static_cast<QComboBox *>(w)->currentText(), QStringLiteral("two")); },
         [](QWidget *w) { edit(static_cast<QComboBox *>(w), [](QComboBox *c) { c->setCurrentText(QStringLiteral("typed")); }); },
         QVariant(QStringLiteral("typed")), QVariant(QStringLiteral("one")),
         [](QWidget *w) { EXPECT_EQ(static_cast<QComboBox *>(w)->currentText(), QStringLiteral("one")); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<QComboBox *>(w), &QComboBox::currentTextChanged, w, f);
         }},
        {"picture path", [] { return new TPictureBox; }, "Src", "Caption", QVariant(QStringLiteral("images/a.png")),
         [](QWidget *w) { EXPECT_EQ(static_cast<TPictureBox *>(w)->src(), QStringLiteral("images/a.png")); },
         [](QWidget *w) { edit(static_cast<TPictureBox *>(w), [](TPictureBox *p) { p->setSrc(QStringLiteral("b.png")); }); },
         QVariant(QStringLiteral("b.png")), QVariant(QString()),
         [](QWidget *w) { EXPECT_EQ(static_cast<TPictureBox *>(w)->src(), QString()); },
         [](QWidget *w, std::function<void()> f) {
             QObject::connect(static_cast<TPictureBox *>(w), &TPictureBox::srcChanged, w, f);
         }},
    };
    return table;
}

class BindingEngine : public ::testing::Test
{
protected:
    // German writes a decimal comma, so 0.25 has to be shown as "0,25" and "1,5" read as 1.5;
    // under the C locale the text rows could not tell the user's locale from the stored form. The
    // default locale is process-wide, hence the reset in TearDown.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(BindingEngine, EachMemberAndConversionBothWays)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        // A new object for each row, so neither values nor the write count carry over.
        BoundObject obj;
        // Set before the binding exists, so the first display has to come from activation and not
        // from a notification.
        ASSERT_TRUE(vt::ui::SetPropertyByPath(&obj, QString::fromLatin1(c.path), c.initial));
        // Declared before the list, so the bindings are destroyed first and the widget after them.
        std::unique_ptr<QWidget> w(c.make());
        int widgetSignals = 0;
        // Connected before the binding is made, so the count covers activation and both
        // notifications. The simulated edit is silent, which means a count above zero comes from
        // the engine's own writes.
        c.onChange(w.get(), [&] { ++widgetSignals; });

        TBindingsList list;
        // Add only records the pair; nothing is shown until Activate. The test keeps a plain
        // pointer and does not delete it.
        TBindExpression *b = list.Add(w.get(), QString::fromLatin1(c.member), &obj, QString::fromLatin1(c.path));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->Activate());
        c.expectShown(w.get());

        // control to object, written once
        c.userEdit(w.get());
        // Reset just before the notification, so the writes made while preparing the row do not
        // count. An echo from the object through the control and back would make it 2.
        obj.writes = 0;
        list.Notify(w.get(), QString::fromLatin1(c.member));
        // Read back through the same path, so a dotted row such as "Position.X" is checked in the
        // sub-object.
        EXPECT_EQ(vt::ui::PropertyByPath(&obj, QString::fromLatin1(c.path)), c.expectStored);
        EXPECT_EQ(obj.writes, 1);

        // object to control, by the head of the path; the engine's write
        // never reaches the widget's own change signal
        ASSERT_TRUE(vt::ui::SetPropertyByPath(&obj, QString::fromLatin1(c.path), c.later));
        // Setting the later value may itself count as a write, so the counter starts again before
        // the refresh.
        obj.writes = 0;
        // "Position.X" becomes "Position" and "Mode" stays "Mode", so the dotted row also proves
        // that notifying the parent refreshes the path below it.
        const QString head = QString::fromLatin1(c.path).section(QLatin1Char('.'), 0, 0);
        list.Notify(&obj, head);
        c.expectFollowed(w.get());
        EXPECT_EQ(widgetSignals, 0);
        EXPECT_EQ(obj.writes, 0) << "refreshing the control wrote the object back";
    }
}

TEST_F(BindingEngine, TextThatIsNoNumberLeavesTheNumberAlone)
{
    BoundObject obj;
    QLineEdit e;
    TBindingsList list;
    ASSERT_TRUE(list.Add(&e, "Text", &obj, "Opacity")->Activate());
    e.setText(QStringLiteral("abc"));
    list.Notify(&e, "Text");
    // 1.0 is the object's starting value: a failed conversion must leave the target as it was and
    // not write 0.
    EXPECT_DOUBLE_EQ(obj.opacity(), 1.0);
    e.setText(QStringLiteral("0.5")); // the stored files' separator is taken too
    list.Notify(&e, "Text");
    // In German the point groups digits, so reading by the locale alone would not give 0.5.
    EXPECT_DOUBLE_EQ(obj.opacity(), 0.5);
}

TEST_F(BindingEngine, UnresolvedBindingsAreNotMade)
{
    BoundObject obj;
    QDoubleSpinBox s;
    QCheckBox c;
    TBindingsList list;
    // A missing object or a blank member name is refused at once with a null pointer. Names that
    // are merely unknown pass Add and fail in Activate, so a caller has to check both results.
    EXPECT_EQ(list.Add(&s, "Value", nullptr, "Opacity"), nullptr);
    EXPECT_EQ(list.Add(&s, " ", &obj, "Opacity"), nullptr);
    // The path is resolved on activation, not when the binding is added.
    EXPECT_FALSE(list.Add(&s, "Value", &obj, "NoSuch.Path")->Activate());
    EXPECT_FALSE(list.Add(&c, "Value", &obj, "Locked")->Activate()); // a check box has no Value
    EXPECT_FALSE(list.Add(&s, "Bogus", &obj, "Opacity")->Activate());
}

TEST_F(BindingEngine, BeforeAssignHookChangesOrVetoes)
{
    BoundObject obj;
    QDoubleSpinBox s;
    // Wide enough for 300 and 800; the default maximum of 99.99 would cut both down before the
    // hook saw them.
    s.setRange(0, 1000);
    TBindingsList list;
    TBindExpression *b = list.Add(&s, "Value", &obj, "Size");
    QList<RAssignValue> seen;
    // Called before an assignment in either direction. Changing v alters what is written, and
    // setting handled stops the write.
    b->OnAssigningValue = [&](TBindExpression *, const RAssignValue &rec, QVariant &v, bool &handled) {
        seen << rec;
        // The first display passes unchanged; the limits apply on the way into the object.
        if (rec.toControl)
            return;
        if (v.toDouble() > 500)
            handled = true; // veto
        else if (v.toDouble() > 100)
            v = 100;        // clamp
    };
    ASSERT_TRUE(b->Activate());
    // Activation makes exactly one assignment, towards the control. It is an ASSERT because the
    // checks below index into the list.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].toControl);
    EXPECT_EQ(seen[0].component, &s);

    s.setValue(300);
    list.Notify(&s, "Value");
    // 300 is above 100 but not above 500, so the hook replaces it with 100 and the object receives
    // that.
    EXPECT_EQ(obj.size(), 100);
    // Two records, one from activation and one from this edit: storing the changed value starts no
    // further assignment back to the control.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen[1].toControl);
    // component is the target of the assignment, so it was the spin box on activation and is the
    // object now.
    EXPECT_EQ(seen[1].component, &obj);
    EXPECT_EQ(seen[1].expression, QStringLiteral("Size"));
    EXPECT_EQ(seen[1].owner, &obj);

    s.setValue(800);
    list.Notify(&s, "Value");
    // 800 takes the veto branch, and the 100 from the step before must still be there.
    EXPECT_EQ(obj.size(), 100);
}

TEST_F(BindingEngine, SpinAndTrackFollowEachOtherWithoutLoop)
{
    BoundObject obj;
    // Differs from the starting opacity of 1.0, so the checks below show that the value came
    // through the bindings.
    obj.setOpacity(0.2);
    QDoubleSpinBox spin;
    spin.setDecimals(2);
    spin.setRange(0, 1);
    TFloatTrack track;
    track.setRange(0, 1);
    TBindingsList list;
    int assignments = 0;
    // Installs the counting hook and returns the same binding, so it can be wrapped around Add and
    // be in place before Activate runs.
    auto count = [&](TBindExpression *b) {
        b->OnAssignedValue = [&](TBindExpression *, const RAssignValue &, const QVariant &) { ++assignments; };
        return b;
    };
    ASSERT_TRUE(count(list.Add(&spin, "Value", &obj, "Opacity"))->Activate());
    ASSERT_TRUE(count(list.Add(&track, "Value", &obj, "Opacity"))->Activate());
    // This closes the ring: the spin box and the track share the object and are also bound to each
    // other, with a widget standing on the object's side. Without a guard, one change would travel
    // round from spin box to object to track and back without end.
    ASSERT_TRUE(count(list.Add(&track, "Value", &spin, "Value"))->Activate());
    EXPECT_DOUBLE_EQ(spin.value(), 0.2);
    EXPECT_DOUBLE_EQ(track.value(), 0.2);

    int spinSignals = 0, trackSignals = 0;
    // Connected after activation. The edits below block the edited widget's signals, so a count
    // above zero means the engine let one of its own writes be heard.
    QObject::connect(&spin, &QDoubleSpinBox::valueChanged, [&] { ++spinSignals; });
    QObject::connect(&track, &TFloatTrack::valueChanged, [&] { ++trackSignals; });

    // the user moves the spin box: the object and the track follow
    edit(&spin, [](QDoubleSpinBox *s) { s->setValue(0.6); });
    // Activation has already raised the counter, so it starts again for this one move.
    assignments = 0;
    obj.writes = 0;
    list.Notify(&spin, "Value");
    EXPECT_DOUBLE_EQ(obj.opacity(), 0.6);
    EXPECT_DOUBLE_EQ(track.value(), 0.6);
    // The value can reach the object directly and by way of the track, yet it may be written once.
    EXPECT_EQ(obj.writes, 1);
    EXPECT_LE(assignments, 3); // each binding at most once
    EXPECT_EQ(trackSignals, 0);

    // the user moves the track: the spin box and the object follow
    edit(&track, [](TFloatTrack *t) { t->setValue(0.3); });
    list.Notify(&track, "Value");
    EXPECT_DOUBLE_EQ(obj.opacity(), 0.3);
    EXPECT_DOUBLE_EQ(spin.value(), 0.3);
    // Covers both moves, since the counter is never reset: the spin box was silent as the edited
    // control and as the follower.
    EXPECT_EQ(spinSignals, 0);
}

TEST_F(BindingEngine, MemberReachesThePathsBelowItAndEmptyReachesAll)
{
    BoundObject obj;
    QDoubleSpinBox x, y, size;
    for (QDoubleSpinBox *s : {&x, &y, &size})
        s->setRange(-1000, 1000);
    TBindingsList list;
    ASSERT_TRUE(list.Add(&x, "Value", &obj, "Position.X")->Activate());
    ASSERT_TRUE(list.Add(&y, "Value", &obj, "Position.Y")->Activate());
    ASSERT_TRUE(list.Add(&size, "Value", &obj, "Size")->Activate());

    // Changes the object without telling the list, so the controls stay behind until a
    // notification names them.
    obj.position()->setPoint({5, 6});
    obj.setSize(30);
    list.Notify(&obj, "position"); // without case
    EXPECT_DOUBLE_EQ(x.value(), 5);
    EXPECT_DOUBLE_EQ(y.value(), 6);
    // The object's size is already 30, but the box still shows the 12 from activation because
    // nothing has named Size.
    EXPECT_DOUBLE_EQ(size.value(), 12) << "a member refreshed a binding outside it";

    // Nothing has changed since the last refresh, so repeating the notification has to be
    // harmless.
    list.Notify(&obj, "Position.Y");
    obj.position()->setPoint({7, 8});
    list.Notify(&obj, "Position.Y");
    // The object now holds 7 for X. Naming Position.Y must not refresh its sibling, so the box
    // keeps 5.
    EXPECT_DOUBLE_EQ(x.value(), 5);
    EXPECT_DOUBLE_EQ(y.value(), 8);

    // An empty name stands for the whole object: X catches up to 7 and the size to 30.
    list.Notify(&obj, QString());
    EXPECT_DOUBLE_EQ(x.value(), 7);
    EXPECT_DOUBLE_EQ(size.value(), 30);
}

TEST_F(BindingEngine, ClearedListBindsNothing)
{
    BoundObject obj;
    // Held by pointer so the widget can be destroyed while the list still has a binding to it.
    auto spin = std::make_unique<QDoubleSpinBox>();
    TBindingsList list;
    ASSERT_TRUE(list.Add(spin.get(), "Value", &obj, "Size")->Activate());
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    spin->setValue(40);
    list.Notify(spin.get(), "Value");
    // 12 is the object's starting size, so the 40 in the box never got through.
    EXPECT_EQ(obj.size(), 12);

    // a binding whose widget went away is skipped, not followed
    ASSERT_TRUE(list.Add(spin.get(), "Value", &obj, "Size")->Activate());
    // The binding stays in the list with its widget gone. The notification below must get past it
    // without touching the destroyed widget; reaching the last check is the main proof.
    spin.reset();
    obj.setSize(3);
    list.Notify(&obj, "Size");
    EXPECT_EQ(obj.size(), 3);
}

// A frame that records what reaches DoOnPropChanged and may veto.
class RecordingFrame : public TFmBindBase
{
public:
    // Records the change as one string, such as "obj:Position.X=25", with the path as the property
    // name. The third argument is not recorded.
    void DoOnPropChanged(QObject *aComp, const QString &aPropName, const QString &, const QString &aNewValue) override
    {
        changes << QStringLiteral("%1:%2=%3").arg(aComp == Obj.data() ? "obj" : "other", aPropName, aNewValue);
    }
    // Refuses negative values on their way into the object; the other direction passes, so a
    // negative value in the object can still be shown.
    void PropOnAssigningValue(TBindExpression *, const RAssignValue &rec, QVariant &value, bool &handled) override
    {
        if (!rec.toControl && value.toDouble() < 0)
            handled = true;
    }
    QStringList changes;
};

TEST_F(BindingEngine, FrameHooksAndInitialisingGuard)
{
    BoundObject obj;
    TBindingsList list;
    RecordingFrame frame;
    // The list and the object are locals declared before the frame, so they outlive it, and the
    // frame must not delete them.
    frame.PropBD = &list;
    frame.Obj = &obj;
    QDoubleSpinBox spin;
    // Must reach below 0: with the default range, -5 would become 0 and the veto would never be
    // tried.
    spin.setRange(-100, 100);
    ASSERT_NE(frame.BDPro(&spin, "Value", &obj, "Position.X"), nullptr);
    // a binding that does not resolve is dropped, and the control kept
    EXPECT_EQ(frame.BDPro(&spin, "Value", &obj, "Nothing"), nullptr);
    // The failed attempt must not stay in the list, and the earlier binding of the same spin box
    // must survive it.
    EXPECT_EQ(list.Count(), 1);

    spin.setValue(25);
    // The handler gets just the widget, as from a change signal, and the frame has to find the
    // bindings itself.
    frame.ValueChanged(&spin);
    EXPECT_DOUBLE_EQ(obj.position()->x(), 25);
    EXPECT_EQ(frame.changes, QStringList{"obj:Position.X=25"});

    spin.setValue(-5); // vetoed by the frame
    frame.ValueChanged(&spin);
    EXPECT_DOUBLE_EQ(obj.position()->x(), 25);

    frame.SetIniting(true); // while filling, handlers are silent
    spin.setValue(50);
    frame.ValueChanged(&spin);
    // The box shows 50 but the object keeps 25: changes made while the frame fills its controls
    // are not taken for the user's.
    EXPECT_DOUBLE_EQ(obj.position()->x(), 25);
    frame.SetIniting(false);

    AppClosing = true; // closing: silent for good
    // Normally this lifts the guard, but while AppClosing is set it must stay up, which IsIniting
    // confirms below. The box still holds 50, so a handler that got through would change the 25.
    frame.SetIniting(false);
    frame.ValueChanged(&spin);
    EXPECT_DOUBLE_EQ(obj.position()->x(), 25);
    EXPECT_TRUE(frame.IsIniting());
    // A global flag: left set, it would silence the frames of later tests in the same process. The
    // checks before it are EXPECTs, so a failed one does not skip this reset.
    AppClosing = false;
}

} // namespace
