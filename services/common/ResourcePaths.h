#pragma once
// Where the application's data files (vocabulary packs, pictures) are found.
#include <QString>

namespace sayloft {

// The path of a resource file: next to the installed binary's share folder, else in the
// source tree (development builds and tests). Empty when it is in neither.
QString resourcePath(const QString& name);

} // namespace sayloft
