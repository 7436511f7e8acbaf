// Frames as data: a frame's rows (label, control kind, bound property path,
// range, conversion, change handler) in one table, built into widgets and
// bindings by one builder. A frame never parses a path, converts a value or
// writes a property by hand: the binding engine does, through the property
// resolver.
//
//   static const TFrameRows rows = {
//       {.label = "Left", .widget = TRowWidget::Spin, .path = "Position.X",
//        .min = -999999, .max = 999999, .push = TRowPush::ValueSelection},
//       {.label = "Opacity", .widget = TRowWidget::SpinTrack, .path = "Opacity",
//        .min = 0, .max = 1, .step = 0.1, .decimals = 2},
//   };
//
// Each bound row makes one binding from its control's member (Value,
// IsChecked, Text, ItemIndex, TabIndex, Color, Src by the kind of control)
// to the path on the row's source (the shown control, its behaviour, the
// edited effect, or the shown object); a spin box with a track bar makes a
// third binding between the two so each moves the other.
#pragma once

#include "designer/frames/FrameBases.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLabel;

namespace vt::frames {

enum class TRowWidget {
    Spin,      // number box (QDoubleSpinBox), member Value
    SpinTrack, // number box and track bar bound to each other
    Track,     // track bar alone
    Switch,    // check box, member IsChecked
    List,      // drop-down list, member ItemIndex
    EditList,  // editable drop-down list, member Text
    Edit,      // one-line text, member Text
    Memo,      // several lines of text, member Text
    Color,     // colour button, member Color (the host's colour picker opens on a click)
    Picture,   // picture box, member Src (the host imports on a click)
    Tabs,      // tab bar, member TabIndex
    Toggle,    // a button that stays pressed, member IsPressed
    TextList,  // drop-down list whose chosen text is bound, member Text
    Button,    // a push button running the row's handler; never bound
    ColorPanel, // colour editor in the panel (channels, RGBA text, swatches), member Color
    Gradient,  // start and stop colour buttons and a direction list over the gradient at the path
    AlignGrid, // three by three buttons over two codes: path (hAlign) and path2 (vAlign)
};

// Where a row's path is read: the shown control, its behaviour, the edited
// effect, or the shown object as it is (data sources, theme information).
enum class TRowSource { Control, Behaviour, Effect, Object };

// Which change handler of TFmBindBase a control's change goes through.
enum class TRowPush {
    Default, // by the kind of control: Value, IsChecked, ItemIndex, Text, Color, Src; tabs push all
    Value,
    ValueSelection,
    Check,
    CheckSelection,
    Text,
    TextSelection,
    Color,
    ItemIndex,
    Src,
    Comm,
    CommSelection,
    None, // only the row's own handler
};

struct TFrameRow
{
    QString label;                  // English; translated through the language table
    TRowWidget widget = TRowWidget::Edit;
    QString path;                   // bound property path; empty: the row is not bound
    double min = 0;
    double max = 100;
    double step = 1;
    int decimals = 0;
    QString items;                  // lists and tabs: comma-separated English items
    TRowSource source = TRowSource::Control;
    TRowPush push = TRowPush::Default;
    TBindConversion conversion = TBindConversion::Auto;
    // Runs after the push, never while the frame fills itself.
    std::function<void(TFmBindBase &frame, QWidget *control)> handler;
    // Whether the row is shown for an object; null: always.
    std::function<bool(QObject *obj)> shownFor;
    QString name;                   // key for TRowBuilder::Control; the label when empty
    // Whether the row can be edited for an object; null: always.
    std::function<bool(QObject *obj)> enabledFor;
    // Lists: the items for the shown object, refilled before binding (the
    // English items are not translated then).
    std::function<QStringList(TFmBindBase &frame, QObject *obj)> itemsFor;
    // Runs after the row is bound, while the frame fills itself: fills what
    // no binding gives.
    std::function<void(TFmBindBase &frame, QWidget *control, QObject *obj)> fill;
    QString path2;                  // AlignGrid: the path of the vertical code
    QList<int> codes = {0, 1, 2};   // AlignGrid: the codes of the first, second, third column and row
    int onTab = -1;                 // shown only while the frame's tab row shows this tab
    int wheelDelay = 0;             // lists: a wheel turn pushes once, this many ms after its first notch
    bool sameLine = false;          // placed after the previous row's control, without a label
    bool readOnly = false;          // text rows: shows, never edits
    // Picture rows: the picture previewed while the path is empty.
    std::function<QString()> fallbackPicture;
};
using TFrameRows = std::vector<TFrameRow>;

class TRowBuilder
{
public:
    struct Built
    {
        const TFrameRow *row = nullptr;
        QLabel *label = nullptr;
        QWidget *control = nullptr;   // the number box, switch, list ...
        TFloatTrack *track = nullptr; // the track of a SpinTrack row
        QWidget *field = nullptr;     // what sits in the form beside the label
        QList<QWidget *> parts;       // Gradient: start colour, stop colour, direction list
    };

    // Makes the rows' controls at the end of the frame's form and points
    // their changes at the frame's handlers. The rows must outlive the
    // builder (they are static tables).
    void Build(TFmBindBase &frame, const TFrameRows &rows);
    // Shows the rows that apply to the object.
    void ShowRowsFor(QObject *obj);
    // One binding per bound row to its source (a missing source leaves the
    // row unbound).
    void Bind(TFmBindBase &frame, QObject *control, QObject *behaviour, QObject *effect, QObject *object);
    // Drops the bindings the last Bind made (a frame that binds its rows to
    // one item after another).
    void Unbind();
    // Labels and list items from the language table.
    void RefreshLang(const TFmBase &frame);
    // Shows the rows that apply to the last bound object (after a switch or
    // a tab changed which rows apply).
    void RefreshRows();

    // A row's control by name (or label); null for none.
    QWidget *Control(const QString &name) const;
    TFloatTrack *Track(const QString &name) const;
    const std::vector<Built> &Rows() const { return m_rows; }

private:
    QObject *sourceOf(const TFrameRow &r, QObject *control, QObject *behaviour, QObject *effect, QObject *object) const;
    int currentTab() const;
    std::vector<Built> m_rows;
    QPointer<QObject> m_shown;
    QList<QPointer<QObject>> m_adapters;
    QList<QPointer<TBindExpression>> m_bindings;
};

// A row's control in a frame by its name (or label).
template <class W>
W *RowControl(const QWidget &frame, const char *name)
{
    return frame.findChild<W *>(QString::fromLatin1(name));
}

// Frames made of rows only, one per base. Each takes its class name (the
// frame's object name), its caption and the rule of which objects it
// applies to beyond its base's; a caption function may name the caption by
// the shown object ("Image" or "GIF Image").
struct TRowFrameSpec
{
    QString name;
    QString caption;
    std::function<bool(const RShownObj &)> applies; // null: the base's rule alone
    const TFrameRows *rows = nullptr;
    std::function<QString(const RShownObj &)> captionFor;
    // The applies rule alone decides, without the base's (the theme and
    // page backgrounds are controls but no theme objects).
    bool ownRule = false;
};

// Frames over the shown visual control (rows read the control or its
// behaviour).
class TFmYConRows : public TFmYConBase
{
    Q_OBJECT

public:
    explicit TFmYConRows(TRowFrameSpec spec, QWidget *parent = nullptr);
    bool CanVisible(const RShownObj &aObj) override;
    void UpdateDataCon(vt::ui::Control *aCon) override;
    void RefreshLang() override;
    TRowBuilder &Builder() { return m_builder; }
    void RefreshRows() override { m_builder.RefreshRows(); }

private:
    TRowFrameSpec m_spec;
    TRowBuilder m_builder;
};

// Frames over a theme object that need no visual control (data sources).
class TFmYObjRows : public TFmYObjBase
{
    Q_OBJECT

public:
    explicit TFmYObjRows(TRowFrameSpec spec, QWidget *parent = nullptr);
    bool CanVisible(const RShownObj &aObj) override;
    void UpdateData(const RShownObj &aObj) override;
    void RefreshLang() override;
    TRowBuilder &Builder() { return m_builder; }
    void RefreshRows() override { m_builder.RefreshRows(); }

private:
    TRowFrameSpec m_spec;
    TRowBuilder m_builder;
};

// Frames over any shown component (theme information, setting pages), and
// the frames whose rows are not written yet (commands among them).
class TFmBindRows : public TFmBindBase
{
    Q_OBJECT

public:
    explicit TFmBindRows(TRowFrameSpec spec, QWidget *parent = nullptr);
    bool CanVisible(const RShownObj &aObj) override;
    void UpdateData(const RShownObj &aObj) override;
    void RefreshLang() override;
    TRowBuilder &Builder() { return m_builder; }
    void RefreshRows() override { m_builder.RefreshRows(); }

private:
    TRowFrameSpec m_spec;
    TRowBuilder m_builder;
};

// Effect frames: rows after "Enabled" and "Trigger", read on the effect.
class TFmEfRows : public TFmEfBase
{
    Q_OBJECT

public:
    // effectClass: the registered class name ("TGlowEffect").
    TFmEfRows(TRowFrameSpec spec, QString effectClass, QWidget *parent = nullptr);
    QString efClassType() const override { return m_class; }
    void UpdateData(const RShownObj &aObj) override;
    void RefreshLang() override;
    TRowBuilder &Builder() { return m_builder; }
    void RefreshRows() override { m_builder.RefreshRows(); }

private:
    TRowFrameSpec m_spec;
    QString m_class;
    TRowBuilder m_builder;
};

} // namespace vt::frames
