#pragma once
// Who the feedback e-mail goes to: the support address (the one recipient, quoted in the
// review window's texts) and the support contact's first name (the greeting). Both are
// settings with defaults. Plain value; `load` reads the settings file and may block briefly.
#include <QString>

namespace sayloft {

class SettingsFile;

struct FeedbackContact {
    QString supportAddress;
    QString firstName;

    // The stored values, or the defaults where a value is missing, empty or not a string.
    static FeedbackContact load(const SettingsFile& defaults);
};

} // namespace sayloft
