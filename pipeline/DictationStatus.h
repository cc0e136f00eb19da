#pragma once
// What the user is shown about dictation: idle, recording, transcribing, or a transient message.
#include <QString>

namespace sayloft {

struct DictationStatus {
    enum class Kind { idle, recording, transcribing, message };

    Kind kind = Kind::idle;
    QString text; // the message text; empty for the other kinds

    static DictationStatus idle() { return {}; }
    static DictationStatus recording() { return { Kind::recording, {} }; }
    static DictationStatus transcribing() { return { Kind::transcribing, {} }; }
    static DictationStatus message(QString text) { return { Kind::message, std::move(text) }; }

    bool is(Kind k) const { return kind == k; }
    bool isMessage(const QString& t) const { return kind == Kind::message && text == t; }
    bool operator==(const DictationStatus&) const = default;
};

// The user-facing texts of the dictation flow. One constant per text so that code comparing
// texts (the recording indicator) stays in step with the code that shows them.
namespace DictationTexts {
inline const QString microphoneUnreachable = QStringLiteral("Couldn't reach the microphone");
inline const QString selectedMicrophoneUnavailable = QStringLiteral("Selected microphone unavailable. Check Settings.");
inline const QString noMicrophoneAudio = QStringLiteral("No microphone audio. Check Settings and try again.");
// The microphone went away while the talk key was held: what came before it still lands.
inline const QString microphoneDisconnected = QStringLiteral("Microphone disconnected \u2014 the rest wasn't heard");
// The recording's source was muted, or its volume at zero, in the sound server: Sayloft has no
// mute or volume of its own, so say where to change it.
inline const QString microphoneMuted
    = QStringLiteral("Your microphone is muted. Unmute it in your system's sound settings, then try again.");
inline const QString microphoneAtZeroVolume
    = QStringLiteral("Your microphone's volume is at zero. Turn it up in your system's sound settings, then try again.");
inline const QString noWords = QStringLiteral("Didn't catch any words \u2014 try again");
inline const QString stuck = QStringLiteral("That one got stuck \u2014 give it another go");
inline const QString typing = QStringLiteral("Typing it out\u2026");
inline const QString copied = QStringLiteral("Copied \u2014 press Ctrl+V to paste");
// The keys that paste: the recording indicator treats any flash naming them as the paste hint.
inline const QString pasteKeys = QStringLiteral("Ctrl+V");
// How the one-time microphone notices begin or what they contain, for the recording indicator.
inline const QString builtInMicNoticeStart = QStringLiteral("Using this computer's mic");
inline const QString slowMicNoticeMark = QStringLiteral("needs a second");
inline const QString selectedMicrophoneUnavailableStart = QStringLiteral("Selected microphone unavailable");
inline const QString noMicrophoneAudioStart = QStringLiteral("No microphone audio");
inline const QString microphoneUnreachableStart = QStringLiteral("Couldn't reach the microphone");
inline const QString microphoneDisconnectedStart = QStringLiteral("Microphone disconnected");
inline const QString microphoneMutedStart = QStringLiteral("Your microphone is muted");
inline const QString microphoneAtZeroVolumeStart = QStringLiteral("Your microphone's volume is at zero");
} // namespace DictationTexts

} // namespace sayloft
