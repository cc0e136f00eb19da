#pragma once
// Gives one test its own XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and TMPDIR under a
// temporary folder, and puts the previous values back when it goes.
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sayloft::testing {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString root() const { return dir_.path(); }
    QString configHome() const { return root() + "/config"; }
    QString dataHome() const { return root() + "/data"; }
    QString cacheHome() const { return root() + "/cache"; }
    QString tempDir() const { return root() + "/tmp"; }

private:
    QTemporaryDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace sayloft::testing
