/*
 * Writes the members that belong to one kind of data source into a layout's JSON, and describes
 * and registers the kinds. Each SavePropertys reads the live source through ds(), gives every
 * member with its default, and calls the base for the members the kinds share. The Describe
 * functions fill the descriptors that RegisterDataSourceKinds hands to the registry. A member at
 * its default is left out, so the defaults here must agree with what a new source starts with.
 */
#include "datasources/DataSourceKinds.h"

#include "foundation/DateUtils.h"
#include "foundation/JsonRoutines.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"

void YDateTimeDataObject::SavePropertys(JsonNode *js)
{
    TvtDataSourceBehaviour::SavePropertys(js);
    // Null when ds() holds no TvtDateTimeData. The base has written the shared members by then, so
    // just this kind's own are skipped.
    auto *source = qobject_cast<TvtDateTimeData *>(ds());
    if (!js || !source)
        return;
    SetJsonBool(js, QStringLiteral("is12hr"), source->Is12hr(), false);
    SetJsonBool(js, QStringLiteral("DST"), source->DST(), false);
    SetJsonStr(js, QStringLiteral("timeZoneName"), source->TimeZoneName(), QString());
    // The offset left at the local one follows the computer it runs on.
    SetJsonFloat(js, QStringLiteral("timeZoneOffset"), source->TimeZoneOffset(), float(GetUtcOffsetHours()));
    SetJsonInt(js, QStringLiteral("offsetDay"), source->OffsetDay(), 0);
    SetJsonInt(js, QStringLiteral("prefixZeroStyle"), source->PrefixZeroStyle(), 0);
}

void YShortcutDataObject::SavePropertys(JsonNode *js)
{
    // A failed cast skips the launcher's members only: the base call stands outside the block and
    // runs either way.
    auto *source = qobject_cast<TvtShortcutData *>(ds());
    if (js && source) {
        SetJsonStr(js, QStringLiteral("path"), source->Path(), QString());
        // Only the icon goes through GetShortPath; the other texts are written as the source holds
        // them.
        SetJsonStr(js, QStringLiteral("icon"), GetShortPath(source->Icon()), QString());
        SetJsonStr(js, QStringLiteral("displayName"), source->DisplayName(), QString());
        SetJsonStr(js, QStringLiteral("param"), source->Param(), QString());
        SetJsonStr(js, QStringLiteral("directory"), source->Directory(), QString());
        // A source starts with 1 (normal): 0 (hidden) must be written.
        SetJsonInt(js, QStringLiteral("showcmd"), source->Showcmd(), 1);
        SetJsonInt(js, QStringLiteral("hotKey"), source->HotKey(), 0);
    }
    TvtDataSourceBehaviour::SavePropertys(js);
}

QString YShortcutDataObject::GetCmdList()
{
    QString list = TvtDataSourceBehaviour::GetCmdList();
    AppendLine(list, QStringLiteral("OpenShortcut"));
    return list;
}

void YSpectrumDataObject::SavePropertys(JsonNode *js)
{
    TvtDataSourceBehaviour::SavePropertys(js);
    auto *source = qobject_cast<TVtSpectrumData *>(ds());
    if (!js || !source)
        return;
    // If the source's start values change, 100 and 20 must change with them, or a chosen 100 would
    // be left out and load as the new start value.
    SetJsonInt(js, QStringLiteral("maxHeight"), source->MaxHeight(), 100);
    SetJsonInt(js, QStringLiteral("itemCount"), source->ItemCount(), 20);
}

void YWeatherDataObject::SavePropertys(JsonNode *js)
{
    auto *source = qobject_cast<TvtWeatherData *>(ds());
    if (js && source) {
        SetJsonBool(js, QStringLiteral("isMetric"), source->IsMetric(), true);
        // Each name is both the JSON member and the Qt property it is read from. A name without
        // such a property reads as an invalid QVariant, so as empty text, which equals the
        // default.
        for (const QString &name : TvtWeatherData::IconOverrideNames())
            SetJsonStr(js, name, source->property(name.toLatin1().constData()).toString(), QString());
    }
    // The interval is the base's, left out at the kind's own 3 hours.
    TvtDataSourceBehaviour::SavePropertys(js);
}

vt::scene::KindDescriptor YDateTimeData::Describe()
{
    // A layout's "type" member asks for the kind by this text, so changing it cuts off layouts
    // already saved.
    auto d = vt::scene::KindDescriptor::Of<YDateTimeData>(QStringLiteral("DateTimeData"), vt::scene::KindCategory::DataSource);
    d.icon = QStringLiteral("DataSources/DateTimeData.png");
    d.boxPlace = 1;
    d.frames = {QStringLiteral("TFmDsDateTime")};
    return d;
}

vt::scene::KindDescriptor YWeatherData::Describe()
{
    auto d = vt::scene::KindDescriptor::Of<YWeatherData>(QStringLiteral("WeatherData"), vt::scene::KindCategory::DataSource);
    d.icon = QStringLiteral("DataSources/WeatherData.png");
    d.boxPlace = 2;
    d.frames = {QStringLiteral("TFmDsWeather")};
    return d;
}

vt::scene::KindDescriptor YSysInfoData::Describe()
{
    auto d = vt::scene::KindDescriptor::Of<YSysInfoData>(QStringLiteral("SysInfoData"), vt::scene::KindCategory::DataSource);
    d.icon = QStringLiteral("DataSources/SysInfoData.png");
    d.boxPlace = 3;
    return d;
}

vt::scene::KindDescriptor YShortcutData::Describe()
{
    auto d = vt::scene::KindDescriptor::Of<YShortcutData>(QStringLiteral("ShortcutData"), vt::scene::KindCategory::DataSource);
    d.icon = QStringLiteral("DataSources/ShortcutData.png");
    d.boxPlace = 4;
    d.frames = {QStringLiteral("TFmDsShortcut")};
    return d;
}

vt::scene::KindDescriptor YSpectrumData::Describe()
{
    auto d = vt::scene::KindDescriptor::Of<YSpectrumData>(QStringLiteral("SpectrumData"), vt::scene::KindCategory::DataSource);
    d.icon = QStringLiteral("DataSources/SpectrumData.png");
    d.boxPlace = 5;
    d.frames = {QStringLiteral("TFmSpectrumData")};
    return d;
}

bool RegisterDataSourceKinds()
{
    bool ok = true;
    // Register stands before ok in the &&, so it runs even after a refusal: with the weather kind
    // refused, the shortcut and both spectrum kinds are still registered and the result is false.
    for (const vt::scene::KindDescriptor &d : {YDateTimeData::Describe(), YSysInfoData::Describe(),
                                                YWeatherData::Describe(), YShortcutData::Describe(),
                                                YSpectrumData::Describe(), YSpectrum::Describe()})
        ok = vt::scene::KindRegistry::Register(d) && ok;
    return ok;
}
