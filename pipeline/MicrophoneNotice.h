#pragma once
// A one-time notice about the microphone a dictation went through: the key it is remembered
// by once shown, and its text. Plain value; any thread.
#include <QString>

namespace sayloft {

struct MicrophoneNotice {
    QString key; // empty: not a one-time notice, shown whenever it applies
    QString text;

    bool operator==(const MicrophoneNotice&) const = default;
};

} // namespace sayloft
