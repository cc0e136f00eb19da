#pragma once
// The folders of the XDG base directory layout, read from the environment on every call
// (so a test that points XDG_CONFIG_HOME elsewhere is seen at once). A variable that is
// unset, empty or not an absolute path counts as unset, as the layout requires.
#include <QString>

namespace sayloft::xdg {

QString configHome();  // $XDG_CONFIG_HOME or ~/.config
QString dataHome();    // $XDG_DATA_HOME or ~/.local/share
QString cacheHome();   // $XDG_CACHE_HOME or ~/.cache
// $XDG_RUNTIME_DIR; when unset, a private folder under the temporary folder ("sayloft-<uid>",
// 0700), or "<cache>/sayloft-runtime" when that name is taken by a folder that is not ours.
QString runtimeDir();
QString tempDir();     // $TMPDIR or /tmp

// The application's own places.
QString applicationId();          // "com.sayloft"
QString applicationSupport();     // <data>/Sayloft
QString caches();                 // <cache>/com.sayloft
QString defaultsFile();           // <config>/sayloft/defaults.json
QString autostartFile();          // <config>/autostart/sayloft.desktop

// Creates `path` and its missing parents; the last folder gets `mode`. False on failure.
bool makePath(const QString& path, unsigned mode = 0700);

} // namespace sayloft::xdg
