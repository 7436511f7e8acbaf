/*
 * Loads a shared library and looks up its symbols once per object; std::call_once makes concurrent
 * callers of ensure() wait for the first one's outcome.
 */
#include "platform/os/LazyLibrary.h"

namespace vt::os {

LazyLibrary::LazyLibrary(QString name, int majorVersion)
{
    if (majorVersion >= 0)
        m_library.setFileNameAndVersion(name, majorVersion);
    else
        m_library.setFileName(name);
}

bool LazyLibrary::ensure(const std::function<void(LazyLibrary &)> &resolve)
{
    std::call_once(m_once, [&] {
        if (!m_library.load()) {
            m_error = m_library.errorString();
            return;
        }
        // Set before resolve runs, because resolveSymbol() records a failure only while this is
        // true: the first missing symbol clears it and is the one named in the error.
        m_ok = true; // until a symbol is missing
        resolve(*this);
    });
    return m_ok;
}

QFunctionPointer LazyLibrary::resolveSymbol(const char *name)
{
    const QFunctionPointer f = m_library.resolve(name);
    if (!f && m_ok) {
        m_ok = false;
        m_error = QStringLiteral("%1: no %2").arg(m_library.fileName(), QLatin1String(name));
    }
    return f;
}

bool LazyLibrary::isLoaded() const
{
    return m_ok;
}

QString LazyLibrary::error() const
{
    return m_error;
}

} // namespace vt::os
