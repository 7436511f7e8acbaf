#pragma once
// The data-source kinds a layout can name by its "type" member, each a
// source class plus the data-source behaviour that loads its members, runs
// its commands and the actions of its two events.
#include "datasources/DateTimeData.h"
#include "datasources/SysInfoData.h"
#include "scene/KindRegistry.h"
#include "scene/kinds/YDataSourceBase.h"

#include <QPointer>

// The behaviour of a data-source kind: commands go to the source's command
// entry.
class YDataSourceObject : public vt::scene::YDataSourceBase
{
    Q_OBJECT

public:
    YDataSourceObject(QObject *aOwner, QObject *aObj);

protected:
    bool SourceCmd(const QString &aCmd, const vt::scene::TCmdParams &pms) override;
};

// The date-and-time behaviour also writes the source's members back.
class YDateTimeDataObject : public YDataSourceObject
{
    Q_OBJECT

public:
    using YDataSourceObject::YDataSourceObject;
    void SavePropertys(JsonNode *js) override;
};

// The source's two events run the behaviour's actions (the source never
// outlives its behaviour's hooks: a gone behaviour is not called).
void ConnectDataSourceEvents(TvtDataSource *source, vt::scene::YDataSourceBase *behaviour);

template <class Source, class Behaviour = YDataSourceObject>
class YDataSourceKind : public vt::scene::YKind<Source, Behaviour>
{
public:
    explicit YDataSourceKind(QObject *aOwner = nullptr) : vt::scene::YKind<Source, Behaviour>(aOwner)
    {
        ConnectDataSourceEvents(this, this->yobj);
    }
};

class YDateTimeData : public YDataSourceKind<TvtDateTimeData, YDateTimeDataObject>
{
    Q_OBJECT

public:
    using YDataSourceKind::YDataSourceKind;
};

class YSysInfoData : public YDataSourceKind<TvtSysInfoData>
{
    Q_OBJECT

public:
    using YDataSourceKind::YDataSourceKind;
};

// Registers the data-source kinds under their type names; part of the
// start-up, after the scene's kinds; safe to call more than once.
void RegisterDataSourceKinds();
