// The receivers that the designer can send a theme to, as the device search
// found them. The search itself (and how themes reach a receiver) belongs to
// sending; the device list only shows what is known and asks for a new search.
#pragma once

#include <QList>
#include <QString>

namespace designer {

struct RemoteDevice
{
    QString text; // what the receiver calls itself
    QString id;   // the identifier its manager answers to
};

class IDeviceDirectory
{
public:
    virtual ~IDeviceDirectory() = default;
    // The receivers found so far, in the order they were found.
    virtual QList<RemoteDevice> devices() const = 0;
    // Forgets the chosen receivers and searches again; the designer refills
    // an open device list when the search ends.
    virtual void search() = 0;
};

} // namespace designer
