#pragma once
// The data-source kinds a layout can name by its "type" member, each a
// source class plus the data-source behaviour (TvtDataSourceBehaviour) that
// loads its members, runs its commands and the actions of its two events.
#include "datasources/DateTimeData.h"
#include "datasources/ShortcutData.h"
#include "datasources/Spectrum.h"
#include "datasources/SpectrumData.h"
#include "datasources/SysInfoData.h"
#include "datasources/WeatherData.h"
#include "scene/KindRegistry.h"

// The date-and-time behaviour also writes the source's members back.
class YDateTimeDataObject : public TvtDataSourceBehaviour
{
    Q_OBJECT

public:
    using TvtDataSourceBehaviour::TvtDataSourceBehaviour;
    void SavePropertys(JsonNode *js) override;
};

class YDateTimeData : public vt::scene::YKind<TvtDateTimeData, YDateTimeDataObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static vt::scene::KindDescriptor Describe();
};

class YSysInfoData : public TvtDataSourceKind<TvtSysInfoData>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static vt::scene::KindDescriptor Describe();
};

// The shortcut behaviour writes the launcher's members and lists
// "OpenShortcut" among its commands.
class YShortcutDataObject : public TvtDataSourceBehaviour
{
    Q_OBJECT

public:
    using TvtDataSourceBehaviour::TvtDataSourceBehaviour;
    void SavePropertys(JsonNode *js) override;
    QString GetCmdList() override;
};

class YShortcutData : public vt::scene::YKind<TvtShortcutData, YShortcutDataObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static vt::scene::KindDescriptor Describe();
};

// The spectrum behaviour writes the band settings.
class YSpectrumDataObject : public TvtDataSourceBehaviour
{
    Q_OBJECT

public:
    using TvtDataSourceBehaviour::TvtDataSourceBehaviour;
    void SavePropertys(JsonNode *js) override;
};

class YSpectrumData : public vt::scene::YKind<TVtSpectrumData, YSpectrumDataObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static vt::scene::KindDescriptor Describe();
};

// The weather behaviour writes the units and the icon overrides.
class YWeatherDataObject : public TvtDataSourceBehaviour
{
    Q_OBJECT

public:
    using TvtDataSourceBehaviour::TvtDataSourceBehaviour;
    void SavePropertys(JsonNode *js) override;
};

class YWeatherData : public vt::scene::YKind<TvtWeatherData, YWeatherDataObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static vt::scene::KindDescriptor Describe();
};

// Registers the data-source kinds (and the spectrum view, which draws a
// spectrum source) under their type names; part of the start-up, after the
// scene's kinds; safe to call more than once. False when a kind was refused.
bool RegisterDataSourceKinds();
