#pragma once
// The settings page of the weather source: the update interval, the
// language shown, metric units, automatic location, and (with automatic
// location off) a city search whose choice becomes the source's city.
//
// The search runs its request on a worker thread and fills the list when
// the answer arrives; a page that goes meanwhile drops the answer.
#include "datasources/SettingPageBase.h"
#include "datasources/WeatherData.h"

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
#include <QSpinBox>

// The update interval in minutes on the screen, in milliseconds as its value.
class IntervalSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
};

class TFmSettingPageWeather : public TFmSettingPageBase
{
    Q_OBJECT

public:
    static constexpr int kHeight = 420;
    static constexpr int kMinInterval = 600000;
    static constexpr int kCityRowHeight = 30;
    // The list item's data role holding the city's own name ("cap").
    static constexpr int kCapRole = Qt::UserRole + 1;
    // The role holding its key (the tag text).
    static constexpr int kKeyRole = Qt::UserRole + 2;

    // Made through TFmSettingPageBase::Create<TFmSettingPageWeather>(source).
    explicit TFmSettingPageWeather(TvtWeatherData *aDs);
    ~TFmSettingPageWeather() override;

    void SaveData() override;
    void RefreshLang() override;
    QString Caption() const override { return QStringLiteral("Weather"); }
    void UpdateData() override;

    // The milliseconds of the interval choices, "Custom" (the spin box) first.
    static QList<int> IntervalChoices();

    // Starts the search for the edit's text; the list fills when the answer
    // comes (IsSearching() false again).
    void Search();
    bool IsSearching() const { return m_searching != nullptr; }

    QLabel *lbInterval = nullptr;
    QComboBox *combIntev = nullptr;
    QSpinBox *nbInterval = nullptr;
    QLabel *lbLang = nullptr;
    QComboBox *combLang = nullptr;
    QLabel *lbMetric = nullptr;
    QCheckBox *swMetric = nullptr;
    QLabel *lbAutolocation = nullptr;
    QCheckBox *swAutolocation = nullptr;
    QLabel *txtCurLocal = nullptr;
    // Shown while no weather service is configured: what to set, and where.
    QLabel *lbService = nullptr;
    // The last failure, the next try, and whose weather is shown.
    QLabel *lbStatus = nullptr;
    QWidget *laySearch = nullptr;
    QLabel *lbSearch = nullptr;
    QLineEdit *edtSearch = nullptr;
    QPushButton *btsearch = nullptr;
    QListWidget *lboxCity = nullptr;
    QLabel *lbLoading = nullptr;

    // The chosen city.
    QString mCityCode;
    QString mCityName;
    QString mFullCityName;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TvtWeatherData *wds() const { return static_cast<TvtWeatherData *>(ds()); }
    void intervalChosen(int index);
    void autoLocationSwitched(bool on);
    void citySelected(QListWidgetItem *item);
    void searchFinished(const QList<WeatherCity> &cities, const QString &failure);
    void showStatus();

    std::shared_ptr<std::atomic<bool>> m_searching;
};
