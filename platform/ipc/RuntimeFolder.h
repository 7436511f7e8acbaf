#pragma once
// The per-user folder that holds the single-instance lock and the command
// sockets of the programs: "$XDG_RUNTIME_DIR/vantora/", or "/tmp/vantora-<uid>/"
// when the session has no runtime folder. It is created with mode 0700 and
// refused when it is not a real folder owned by this user, so that nobody else
// can plant a socket or a lock for us.
#include <QString>

namespace RuntimeFolder {

// Where the folder is, with a trailing "/"; nothing is created or checked.
QString location();

// The folder with a trailing "/", created when missing. Empty, with the reason
// in *error, when it cannot be created or is refused.
QString path(QString *error = nullptr);

// Full path of the socket of a window class ("TFrmVTMain", "FMTFrmQuillmark",
// "TfrmNubrickLog"); empty when the folder is refused.
QString socketPath(const QString &windowClass, QString *error = nullptr);

// How many times a server of this program opened or closed a socket in the
// folder: a change tells a question kept about the folder's sockets to be
// asked again.
quint64 socketsChanged();
void noteSocketsChanged();

// Checks an existing folder: a directory (not a link) owned by this user;
// group and other permissions are taken away when present.
bool secureExisting(const QString &folder, QString *error = nullptr);

} // namespace RuntimeFolder
