#pragma once
// Names of the operating system, the computer and program versions.
#include <QString>

// Always 0 here: the version codes name Windows releases.
int GetWindowsVersionCode();
// The system's name from /etc/os-release (PRETTY_NAME, else NAME and
// VERSION); "Linux" when it cannot be read.
QString GetWindowsVersionName();
QString GetOSVersionText();
// The same read from another os-release file.
QString OSNameFromFile(const QString &osReleasePath);
QString GetComputerNameStr();
void ShowMessageText(const QString &text);

// "major.minor.release.build", or the short form "major.minor" with
// ".release" when the release is not 0.
QString FormatVersionText(int major, int minor, int release, int build, bool shortForm);
// Linux programs carry no version resource: the program itself answers with
// its build's version, any other file with "1.0.0.0" (short form: empty).
QString GetFileVersionText(const QString &file, bool shortForm);
QString GetAppVersion();
// Never true: the program is built for the machine it runs on.
constexpr bool IsWow64 = false;
