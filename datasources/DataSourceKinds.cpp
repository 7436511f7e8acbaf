#include "datasources/DataSourceKinds.h"

#include "foundation/DateUtils.h"
#include "foundation/JsonRoutines.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"

void YDateTimeDataObject::SavePropertys(JsonNode *js)
{
    TvtDataSourceBehaviour::SavePropertys(js);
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
    auto *source = qobject_cast<TvtShortcutData *>(ds());
    if (js && source) {
        SetJsonStr(js, QStringLiteral("path"), source->Path(), QString());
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
    SetJsonInt(js, QStringLiteral("interval"), int(source->Interval()), 50);
    SetJsonInt(js, QStringLiteral("maxHeight"), source->MaxHeight(), 100);
    SetJsonInt(js, QStringLiteral("itemCount"), source->ItemCount(), 20);
}

void YWeatherDataObject::SavePropertys(JsonNode *js)
{
    auto *source = qobject_cast<TvtWeatherData *>(ds());
    if (js && source) {
        SetJsonBool(js, QStringLiteral("isMetric"), source->IsMetric(), true);
        for (const QString &name : TvtWeatherData::IconOverrideNames())
            SetJsonStr(js, name, source->property(name.toLatin1().constData()).toString(), QString());
    }
    TvtDataSourceBehaviour::SavePropertys(js);
    if (js && source)
        SetJsonInt(js, QStringLiteral("interval"), int(source->Interval()), TvtWeatherData::kDefaultInterval);
}

void RegisterDataSourceKinds()
{
    vt::scene::KindRegistry::Register<YDateTimeData>(QStringLiteral("DateTimeData"));
    vt::scene::KindRegistry::Register<YSysInfoData>(QStringLiteral("SysInfoData"));
    vt::scene::KindRegistry::Register<YWeatherData>(QStringLiteral("WeatherData"));
    vt::scene::KindRegistry::Register<YShortcutData>(QStringLiteral("ShortcutData"));
    vt::scene::KindRegistry::Register<YSpectrumData>(QStringLiteral("SpectrumData"));
    vt::scene::KindRegistry::Register<YSpectrum>(QStringLiteral("Spectrum"));
}
