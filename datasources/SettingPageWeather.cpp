/*
 * Edits a weather source's settings and runs the city search that can replace its city. UpdateData
 * loads the source into the controls and the three city fields; choosing a city changes just those
 * fields, and SaveData passes them on when automatic location is off. Search hands copies of its
 * inputs to a detached thread, whose answer is queued back to the application's thread and ends in
 * searchFinished. The shared flag in m_searching both cancels a search and identifies the current
 * one, so a late answer cannot fill the list. RefreshLang fills the language list, so it has to
 * run before UpdateData can select an entry there.
 */
#include "datasources/SettingPageWeather.h"

#include "foundation/IniStore.h"
#include "foundation/Lang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <thread>

namespace {

// The position in this table is the combo box index and must match IntervalChoices: index 3,
// "Every 1 hour", pairs with 3600000 there. An entry added to one needs its partner in the other.
const char *const kIntervalTexts[] = {"Custom",       "Every 10 minutes", "Every 30 minutes", "Every 1 hour",
                                      "Every 3 hours", "Every 6 hours",   "Every 12 hours",   "Every day"};

// Adds one 30-pixel row to the page and gives its caption label back through the reference, so
// that RefreshLang can set the text. The control is taken over by the row widget and deleted with
// it.
QWidget *row(QVBoxLayout *rows, QWidget *parent, QLabel *&label, const QString &caption, QWidget *control,
             int controlWidth)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(30);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);
    label = new QLabel(caption, line);
    layout->addWidget(label, 1);
    label->setBuddy(control);
    control->setParent(line);
    control->setFixedWidth(controlWidth);
    layout->addWidget(control);
    rows->addWidget(line);
    return line;
}

} // namespace

// Format 'g' drops trailing zeros: 600000 reads "10" and 630000 reads "10.5".
QString IntervalSpinBox::textFromValue(int value) const
{
    // Whole minutes as they are; a stored value between them keeps its
    // fraction, so nothing is shown that is not what is saved.
    const double minutes = value / 60000.0;
    return QLocale().toString(minutes, 'g', 10);
}

// Reverses textFromValue: the unit text is stripped, the number is read in the user's locale and
// turned into milliseconds, so 12.5 minutes gives 750000. Text that is not a number keeps the
// present value.
int IntervalSpinBox::valueFromText(const QString &text) const
{
    QString number = text;
    number.remove(suffix()).remove(prefix());
    bool ok = false;
    const double minutes = QLocale().toDouble(number.trimmed(), &ok);
    if (!ok)
        return value();
    const double ms = minutes * 60000.0;
    // The clamp is done on doubles before the cast, because a large entry does not fit an int:
    // 40000 minutes is 2400000000 ms, above the limit of 2147483647.
    return int(std::clamp(ms, double(minimum()), double(maximum())));
}

// Decides what may stand in the field while typing. A number outside the range is Intermediate and
// not Invalid, since otherwise the "1" of "15" (60000 ms, below the 600000 minimum) would be
// refused and 15 could not be typed.
QValidator::State IntervalSpinBox::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    QString number = input;
    number.remove(suffix()).remove(prefix());
    number = number.trimmed();
    if (number.isEmpty())
        return QValidator::Intermediate;
    bool ok = false;
    const double minutes = QLocale().toDouble(number, &ok);
    if (!ok)
        return QValidator::Invalid;
    return minutes * 60000.0 >= minimum() && minutes * 60000.0 <= maximum() ? QValidator::Acceptable
                                                                            : QValidator::Intermediate;
}

TFmSettingPageWeather::TFmSettingPageWeather(TvtWeatherData *aDs) : TFmSettingPageBase(aDs)
{
    setObjectName(QStringLiteral("FmSettingPageWeather"));
    resize(kWidth, kHeight);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    // The interval: the choices above the spin box.
    auto *intervals = new QWidget;
    auto *intervalLayout = new QVBoxLayout(intervals);
    intervalLayout->setContentsMargins(0, 0, 0, 0);
    intervalLayout->setSpacing(4);
    combIntev = new QComboBox(intervals);
    combIntev->setObjectName(QStringLiteral("combIntev"));
    for (const char *text : kIntervalTexts)
        combIntev->addItem(QString::fromLatin1(text));
    // Milliseconds inside, minutes on the screen.
    nbInterval = new IntervalSpinBox(intervals);
    nbInterval->setObjectName(QStringLiteral("nbInterval"));
    // The timer keeps a 32-bit period.
    nbInterval->setRange(kMinInterval, std::numeric_limits<int>::max());
    // One step of the arrows is one minute.
    nbInterval->setSingleStep(60000);
    nbInterval->setValue(kMinInterval);
    intervalLayout->addWidget(combIntev);
    intervalLayout->addWidget(nbInterval);
    QWidget *intervalRow = row(rows, this, lbInterval, QStringLiteral("Update interval"), intervals, 200);
    // This row holds the combo box and the spin box one above the other, so the usual height of 30
    // is too small for it.
    intervalRow->setFixedHeight(64);

    combLang = new QComboBox;
    combLang->setObjectName(QStringLiteral("combLang"));
    row(rows, this, lbLang, QStringLiteral("Language"), combLang, 200);
    swMetric = new QCheckBox;
    swMetric->setObjectName(QStringLiteral("swMetric"));
    row(rows, this, lbMetric, QStringLiteral("Metric Unit"), swMetric, 75);
    swAutolocation = new QCheckBox;
    swAutolocation->setObjectName(QStringLiteral("swAutolocation"));
    row(rows, this, lbAutolocation, QStringLiteral("Auto Location"), swAutolocation, 75);

    txtCurLocal = new QLabel(this);
    txtCurLocal->setObjectName(QStringLiteral("txtCurLocal"));
    txtCurLocal->setContentsMargins(20, 0, 20, 0);
    // A city name from the service is shown as its characters.
    txtCurLocal->setTextFormat(Qt::PlainText);
    // Secondary text: the page's own text colour, softened, readable on a
    // light page and a dark one alike.
    QPalette secondary = txtCurLocal->palette();
    QColor soft = secondary.color(QPalette::WindowText);
    soft.setAlphaF(0.7f);
    secondary.setColor(QPalette::WindowText, soft);
    txtCurLocal->setPalette(secondary);
    rows->addWidget(txtCurLocal);

    // Without a service nothing is fetched: the page says so, and how.
    lbService = new QLabel(this);
    lbService->setObjectName(QStringLiteral("lbService"));
    lbService->setAccessibleName(QStringLiteral("lbService"));
    lbService->setContentsMargins(20, 0, 20, 0);
    lbService->setTextFormat(Qt::PlainText);
    lbService->setWordWrap(true);
    lbService->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(lbService);

    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setAccessibleName(QStringLiteral("lbStatus"));
    lbStatus->setContentsMargins(20, 0, 20, 0);
    lbStatus->setTextFormat(Qt::PlainText);
    lbStatus->setWordWrap(true);
    lbStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbStatus->hide();
    rows->addWidget(lbStatus);

    laySearch = new QWidget(this);
    laySearch->setObjectName(QStringLiteral("laySearch"));
    auto *search = new QGridLayout(laySearch);
    search->setContentsMargins(20, 0, 20, 0);
    lbSearch = new QLabel(QStringLiteral("City Search"), laySearch);
    edtSearch = new QLineEdit(laySearch);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    btsearch = new QPushButton(QStringLiteral("Search"), laySearch);
    btsearch->setObjectName(QStringLiteral("btsearch"));
    btsearch->setProperty("styleLookup", QStringLiteral("searcheditbutton"));
    lboxCity = new QListWidget(laySearch);
    lboxCity->setObjectName(QStringLiteral("lboxCity"));
    lboxCity->setProperty("styleLookup", QStringLiteral("listboxCityItemStyle1"));
    lbLoading = new QLabel(laySearch);
    lbLoading->setObjectName(QStringLiteral("lbLoading"));
    lbLoading->setAlignment(Qt::AlignCenter);
    lbLoading->hide();
    search->addWidget(lbSearch, 0, 0);
    search->addWidget(edtSearch, 0, 1);
    search->addWidget(btsearch, 0, 2);
    search->addWidget(lboxCity, 1, 0, 1, 3);
    // The message shares the list's grid cells, so Search and searchFinished show one and hide the
    // other.
    search->addWidget(lbLoading, 1, 0, 1, 3, Qt::AlignCenter);
    rows->addWidget(laySearch, 3);
    // With the search hidden the rows stay together at the top.
    rows->addStretch(1);

    // Controls without a text of their own are found by these names.
    for (QWidget *w : std::initializer_list<QWidget *>{combIntev, nbInterval, combLang, swMetric, swAutolocation,
                                                       edtSearch, btsearch, lboxCity})
        w->setAccessibleName(w->objectName());

    connect(combIntev, &QComboBox::currentIndexChanged, this, &TFmSettingPageWeather::intervalChosen);
    connect(swAutolocation, &QCheckBox::toggled, this, &TFmSettingPageWeather::autoLocationSwitched);
    connect(btsearch, &QPushButton::clicked, this, &TFmSettingPageWeather::Search);
    // Enter in the search field searches; it must not reach the dialog's
    // default button (which would save and close).
    edtSearch->installEventFilter(this);
    // itemClicked comes from the mouse; the row that searchFinished preselects is passed to
    // citySelected by a direct call.
    connect(lboxCity, &QListWidget::itemClicked, this, &TFmSettingPageWeather::citySelected);
}

// Enter can arrive first as a ShortcutOverride and then as a KeyPress. Both are accepted and
// consumed, but the search starts on the KeyPress alone, so one stroke gives one search.
bool TFmSettingPageWeather::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSearch && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                Search();
            return true;
        }
    }
    return TFmSettingPageBase::eventFilter(watched, event);
}

// The worker thread is detached and may outlive the page. Setting the flag tells it to drop its
// answer; the flag itself stays alive through the thread's own shared pointer.
TFmSettingPageWeather::~TFmSettingPageWeather()
{
    if (m_searching)
        m_searching->store(true);
}

QList<int> TFmSettingPageWeather::IntervalChoices()
{
    // The leading 0 stands for "Custom" and is not a usable period. The rest run from ten minutes
    // (600000) to a day (86400000), in the order of kIntervalTexts.
    return {0, 600000, 1800000, 3600000, 10800000, 21600000, 43200000, 86400000};
}

void TFmSettingPageWeather::RefreshLang()
{
    lbMetric->setText(Lang(QStringLiteral("Metric Unit(°C)")));
    lbAutolocation->setText(Lang(QStringLiteral("Auto location")));
    lbInterval->setText(Lang(QStringLiteral("Update Interval")));
    lbLang->setText(Lang(QStringLiteral("Language")));
    lbSearch->setText(Lang(QStringLiteral("City search")));
    edtSearch->setPlaceholderText(Lang(QStringLiteral("search city name")));
    lbLoading->setText(Lang(QStringLiteral("Searching")) + QStringLiteral(" ..."));
    btsearch->setText(Lang(QStringLiteral("Search")));
    // The suffix becomes part of the spin box's text, which is why valueFromText and validate
    // remove it before reading the number.
    nbInterval->setSuffix(QLatin1Char(' ') + Lang(QStringLiteral("minutes")));
    const int interval = combIntev->currentIndex();
    // The interval texts are replaced in place, so the entries and the selection survive. The
    // language list below is cleared and refilled, so its index is saved first and put back, or
    // set to 0 if it no longer fits.
    for (int i = 0; i < combIntev->count(); ++i)
        combIntev->setItemText(i, Lang(QString::fromLatin1(kIntervalTexts[i])));
    combIntev->setCurrentIndex(interval);
    const int lang = combLang->currentIndex();
    combLang->clear();
    for (const QString &name : GetLangNames().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        combLang->addItem(Lang(name));
    combLang->setCurrentIndex(lang >= 0 && lang < combLang->count() ? lang : 0);
}

// Loads the source into the page and discards a city chosen but not saved. Without a source the
// page is left as it is.
void TFmSettingPageWeather::UpdateData()
{
    TvtWeatherData *source = wds();
    if (!source)
        return;
    mCityCode = source->citycode();
    mCityName = source->displayCityName();
    mFullCityName = source->fullCityName();
    swMetric->setChecked(source->IsMetric());
    swAutolocation->setChecked(source->IsAutoLocation());
    const int langIndex = LangCodeToIndex(source->lang());
    // A language index beyond the list selects the first entry.
    combLang->setCurrentIndex(langIndex < combLang->count() ? langIndex : 0);
    txtCurLocal->setText(Lang(source->IsAutoLocation() ? QStringLiteral("Current location")
                                                       : QStringLiteral("Current city"))
                         + QStringLiteral(": ") + source->cityName());
    // Set directly as well as through the switch's signal, because setChecked emits nothing when
    // the state does not change.
    laySearch->setVisible(!source->IsAutoLocation());
    const WeatherServiceSettings service = WeatherServiceSettings::read();
    // The key and ApiBase decide whether the hint is shown; LocateBase is named in the text but
    // not tested here.
    const bool configured = !service.apiKey.isEmpty() && !service.apiBase.isEmpty();
    lbService->setText(configured ? QString()
                                  : Lang(QStringLiteral("No weather service is set up, so no weather is shown. Add the "
                                                        "service's addresses and your key to section [Weather] of %1: "
                                                        "ApiBase, LocateBase and ApiKey."))
                                        .arg(QDir::toNativeSeparators(SettingIni().path())));
    lbService->setVisible(!configured);
    // UpdateData can run more than once for the same source. UniqueConnection keeps a single
    // connection, and showStatus is called once by hand for the status that already exists.
    connect(source, &TvtWeatherData::StatusChanged, this, &TFmSettingPageWeather::showStatus, Qt::UniqueConnection);
    showStatus();
    const int interval = int(source->Interval());
    nbInterval->setValue(interval);
    // A period that is not among the choices gives -1 and is shown as Custom: 900000 selects index
    // 0 with 15 in the spin box, while 1800000 selects index 2.
    const int choice = int(IntervalChoices().indexOf(interval));
    combIntev->setCurrentIndex(choice > 0 ? choice : 0);
    // Set here explicitly, since intervalChosen returns early while IsIniting is set and does not
    // run at all if the index stays the same.
    nbInterval->setEnabled(combIntev->currentIndex() == 0);
}

// An empty status hides the label, so it takes no room on the page.
void TFmSettingPageWeather::showStatus()
{
    const QString text = wds() ? wds()->StatusText() : QString();
    lbStatus->setText(text);
    lbStatus->setVisible(!text.isEmpty());
}

// A fixed choice writes its period into the spin box and locks it, so SaveData can read the spin
// box alone. Custom leaves the number as it was and unlocks it for editing.
void TFmSettingPageWeather::intervalChosen(int index)
{
    if (IsIniting || index < 0)
        return;
    const int ms = IntervalChoices().value(index);
    if (index > 0)
        nbInterval->setValue(ms);
    nbInterval->setEnabled(index == 0);
}

void TFmSettingPageWeather::autoLocationSwitched(bool on)
{
    laySearch->setVisible(!on);
}

void TFmSettingPageWeather::Search()
{
    // A search still under way is cancelled before its flag is replaced. The new search gets a
    // flag of its own, so cancelling the old one does not touch it.
    if (m_searching)
        m_searching->store(true);
    lbLoading->setText(Lang(QStringLiteral("Searching")) + QStringLiteral(" ..."));
    lbLoading->show();
    lboxCity->hide();
    lboxCity->clear();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_searching = cancelled;
    const WeatherServiceSettings service = WeatherServiceSettings::read();
    // Settings, text and language are read here, before the thread starts, so the worker needs no
    // access to the widgets or the source.
    const QString text = edtSearch->text();
    const QString lang = wds() ? wds()->lang() : GetWeatherLangCode();
    QPointer<TFmSettingPageWeather> self(this);
    try {
        std::thread([self, cancelled, service, text, lang] {
            QString failure;
            const QList<WeatherCity> cities = SearchWeatherCities(service, text, lang, cancelled, &failure);
            // A cancelled search ends without queueing anything, whether or not it got an answer.
            if (cancelled->load())
                return;
            // Queued to the page's thread; a page gone by then drops it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, cancelled, cities, failure] {
                    // Checked again on arrival, because the page may have been closed or a newer
                    // search started while the call waited in the queue. Comparing the pointers
                    // tells the current search from an earlier one.
                    if (self && self->m_searching == cancelled && !cancelled->load())
                        self->searchFinished(cities, failure);
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (...) {
        // A thread that cannot be started throws. Finishing with an empty list clears the
        // searching state and shows the reason where the list would be.
        searchFinished({}, Lang(QStringLiteral("The search could not be started.")));
    }
}

// Ends the search and shows either the cities or the failure text. Resetting m_searching first
// makes IsSearching() false before the list is filled.
void TFmSettingPageWeather::searchFinished(const QList<WeatherCity> &cities, const QString &failure)
{
    m_searching.reset();
    lboxCity->clear();
    for (const WeatherCity &city : cities) {
        auto *item = new QListWidgetItem(city.fullName, lboxCity);
        // The visible text is the full name; the short name and the key travel in the item's data,
        // where citySelected reads them.
        item->setData(kCapRole, city.localizedName);
        item->setData(kKeyRole, city.key);
        item->setSizeHint(QSize(lboxCity->fontMetrics().horizontalAdvance(city.fullName) + 16, kCityRowHeight));
    }
    // An empty list says nothing: in its place, why it is empty.
    if (cities.isEmpty()) {
        lbLoading->setText(failure);
        lbLoading->setWordWrap(true);
        lbLoading->setAccessibleName(QStringLiteral("lbLoading"));
        // The list stays hidden from Search, and the message label, still visible, now carries the
        // reason.
        return;
    }
    lbLoading->hide();
    lboxCity->show();
    if (lboxCity->count() > 0) {
        lboxCity->setCurrentRow(0);
        // The first city found is taken at once, so saving without a click stores it and not the
        // previous city.
        citySelected(lboxCity->item(0));
    }
}

// Keeps the choice in the page's fields and shows it; the source is not touched until SaveData, so
// cancelling the dialog leaves its city alone.
void TFmSettingPageWeather::citySelected(QListWidgetItem *item)
{
    if (!item)
        return;
    txtCurLocal->setText(Lang(QStringLiteral("Current city")) + QStringLiteral(": ") + item->text());
    mCityCode = item->data(kKeyRole).toString();
    mCityName = item->data(kCapRole).toString();
    mFullCityName = item->text();
}

void TFmSettingPageWeather::SaveData()
{
    if (TvtWeatherData *source = wds()) {
        source->SetIsMetric(swMetric->isChecked());
        if (nbInterval->value() < kMinInterval)
            nbInterval->setValue(kMinInterval);
        source->SetInterval(nbInterval->value());
        // With automatic location on, the source's city fields are left alone and the page's
        // choice is not written.
        if (!swAutolocation->isChecked()) {
            source->Setcitycode(mCityCode);
            source->SetcityName(mCityName);
            source->SetdisplayCityName(mCityName);
            source->SetfullCityName(mFullCityName);
        }
        source->SetIsAutoLocation(swAutolocation->isChecked());
    }
    // The base class saves last, when the source already holds the new values.
    TFmSettingPageBase::SaveData();
}
