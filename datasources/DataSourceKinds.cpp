#include "datasources/DataSourceKinds.h"

#include "foundation/DateUtils.h"
#include "foundation/JsonRoutines.h"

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

void RegisterDataSourceKinds()
{
    vt::scene::KindRegistry::Register<YDateTimeData>(QStringLiteral("DateTimeData"));
    vt::scene::KindRegistry::Register<YSysInfoData>(QStringLiteral("SysInfoData"));
}
