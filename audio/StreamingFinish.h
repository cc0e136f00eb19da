#pragma once
// The outcome of finishing a live recognition. Callers use only the text of `text`; every
// other kind means there is no streaming text (the run pipeline also tells `timedOut` apart).
// Plain value; any thread.
#include <string>

namespace sayloft {

struct StreamingFinish {
    enum class Kind {
        text,                 // the recognition ended in time: its trimmed text, possibly empty
        timedOut,             // it did not end within the limit
        noResult,             // nothing to finish, or a newer finalisation took over
        skippedForQuarantine, // the last start was refused while a stuck finaliser was quarantined
    };

    Kind kind = Kind::noResult;
    std::string text;         // with `text`
    bool quarantined = false; // with `timedOut`: the still-running recognition was quarantined

    static StreamingFinish withText(std::string text) { return { Kind::text, std::move(text), false }; }
    static StreamingFinish timedOutWith(bool quarantined) { return { Kind::timedOut, {}, quarantined }; }
    static StreamingFinish noResultYet() { return { Kind::noResult, {}, false }; }
    static StreamingFinish skipped() { return { Kind::skippedForQuarantine, {}, false }; }

    bool operator==(const StreamingFinish&) const = default;
};

} // namespace sayloft
