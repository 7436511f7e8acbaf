// A non-control object hung under a control as a QObject child, the way
// effects and animations are.
#pragma once

#include <QObject>

class EffectStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double Softness READ softness WRITE setSoftness)
    Q_PROPERTY(bool Enabled READ enabled WRITE setEnabled)
public:
    explicit EffectStub(QObject *parent) : QObject(parent) {}
    double softness() const { return m_softness; }
    void setSoftness(double s) { m_softness = s; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool e) { m_enabled = e; }

private:
    double m_softness = 0.4;
    bool m_enabled = true;
};
