#pragma once
// Whether this process runs from the executable the `sayloft` Debian package installed, and
// where that executable is. Reads the file system; cheap; main thread at launch.
#include <QString>

namespace sayloft::InstalledPackage {

inline const QString packageName = QStringLiteral("sayloft");

// The executable the package installs (the install prefix's bin/sayloft).
QString executable();
// True when the running executable is that file and dpkg lists the package as installed.
bool runningFromPackage();

} // namespace sayloft::InstalledPackage
