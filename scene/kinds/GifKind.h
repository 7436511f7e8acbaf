// The "GIF" kind: a GIF player whose "src" member is read and written as a
// picture's and whose playing state is stored as "isPlay". Commands:
// "Play", "Pause", "Stop", "FlipHorz" (mirrors every frame) and "FlipReset"
// (reads the file again).
#pragma once

#include "scene/KindRegistry.h"
#include "scene/controls/VtGif.h"
#include "scene/kinds/ImageKind.h"

namespace vt::scene {

class YGifObject : public YImageObject
{
    Q_OBJECT

public:
    YGifObject(QObject *aOwner, QObject *aObj);
    TvtGif *gif() const { return m_gif; }

    void SavePropertys(JsonNode *js) override;
    QString GetCmdList() override;

protected:
    bool DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override;

private:
    QPointer<TvtGif> m_gif;
};

class YGif : public YKind<TvtGif, YGifObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static KindDescriptor Describe();
};

} // namespace vt::scene
