#pragma once
// What the update driver shows: a downloaded update ready to install, its installation, the
// first launch of a new version, an error, nothing to report, or a check the user started.
// Plain value; any thread.
#include <QString>

namespace sayloft {

struct UpdatePresentationState {
    enum class Kind { ready, installing, updated, error, current, checking };

    Kind kind = Kind::current;
    QString value; // the version (ready, installing, updated) or the message (error)

    static UpdatePresentationState ready(QString version) { return { Kind::ready, std::move(version) }; }
    static UpdatePresentationState installing(QString version) { return { Kind::installing, std::move(version) }; }
    static UpdatePresentationState updated(QString version) { return { Kind::updated, std::move(version) }; }
    static UpdatePresentationState error(QString message) { return { Kind::error, std::move(message) }; }
    static UpdatePresentationState current() { return { Kind::current, {} }; }
    static UpdatePresentationState checking() { return { Kind::checking, {} }; }

    bool is(Kind k) const { return kind == k; }
    bool operator==(const UpdatePresentationState&) const = default;
};

} // namespace sayloft
