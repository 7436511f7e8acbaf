// The "AnimateImage" kind: an animated picture whose "src" member is read as
// a picture's (and is its binding text). Commands: "Play", "Pause", "Stop",
// "FlipHorz" (mirrors every frame) and "FlipReset" (reads the frames again).
#pragma once

#include "scene/KindRegistry.h"
#include "scene/controls/VtAnimateImage.h"
#include "scene/kinds/ImageKind.h"

namespace vt::scene {

class YAnimateImageObject : public YImageObject
{
    Q_OBJECT

public:
    YAnimateImageObject(QObject *aOwner, QObject *aObj);
    TvtAnimateImage *ani() const { return m_ani; }

    void SavePropertys(JsonNode *js) override;
    QString GetCmdList() override;
    bool IsAnimationCmd(const QString &s) override;

protected:
    bool DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override;

private:
    QPointer<TvtAnimateImage> m_ani;
};

class YAnimateImage : public YKind<TvtAnimateImage, YAnimateImageObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static KindDescriptor Describe();
};

} // namespace vt::scene
