/*
 * Points the four variables at new folders and keeps their old values for the destructor.
 */
#include "support/TempHome.h"

#include <QDir>

#include <cstdlib>

namespace sayloft::testing {

TempHome::TempHome()
{
    const std::pair<const char*, QString> vars[] = {
        { "XDG_CONFIG_HOME", configHome() },
        { "XDG_DATA_HOME", dataHome() },
        { "XDG_CACHE_HOME", cacheHome() },
        { "TMPDIR", tempDir() },
    };
    for (const auto& [name, path] : vars) {
        const char* old = std::getenv(name);
        // An unset variable is kept as nullopt, apart from one set to an empty string, so that the
        // destructor unsets it again instead of leaving it empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        QDir().mkpath(path);
        ::setenv(name, path.toLocal8Bit().constData(), 1);
    }
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

} // namespace sayloft::testing
