// The "Image" kind: a picture whose "src" member is also its binding text,
// so a source label can name the picture shown. "FlipHorz" mirrors the
// picture shown, "FlipReset" reads it again.
#pragma once

#include "scene/KindRegistry.h"
#include "scene/controls/VtImage.h"
#include "scene/kinds/YRectangleBase.h"

namespace vt::scene {

class YImageObject : public YRectangleBase
{
    Q_OBJECT

public:
    YImageObject(QObject *aOwner, QObject *aObj);
    TvtImage *img() const { return m_img; }

    void SetProperty(const QString &n, const QVariant &v) override;
    void SavePropertys(JsonNode *js) override;
    QString GetCmdList() override;

protected:
    bool DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override;
    // The value goes to the picture's source as it is: the picture resolves
    // theme-relative paths itself.
    void SetBindingValue(const QString &s) override;
    QString BoundValueShown() const override;

private:
    QPointer<TvtImage> m_img;
};

class YImage : public YKind<TvtImage, YImageObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static KindDescriptor Describe();
};

} // namespace vt::scene
