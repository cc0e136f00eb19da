/*
 * Holds the fixed sentences as inline constants and builds the two that name the support address
 * in functions, because that address is passed in at run time.
 */
#pragma once
// The texts of the feedback e-mail and the "This was wrong…" review that the model and the
// window share. Constants only; any thread.
#include <QString>

namespace sayloft::FeedbackTexts {

inline const QString playFailed = QStringLiteral("Couldn't play the recording. You can still share the text, or make a fresh example.");
// The address is joined with `+` rather than through a placeholder, so a percent sign in it stays
// as typed.
inline QString emailFailed(const QString& supportAddress)
{
    return QStringLiteral("Couldn't open the email. Copy the email text into a message to ") + supportAddress
        + QStringLiteral(". You can save the recording below and attach it yourself.");
}
inline const QString emailNotCompleted = QStringLiteral(
    "The email wasn't completed. You can prepare it again, or copy the email text and attach a saved recording yourself.");
inline QString noMailApplication(const QString& supportAddress)
{
    // The compiler joins these two adjacent literals, so the space after "prepared." is what
    // separates the sentences.
    return QStringLiteral("No mail application is set up on this computer, so the email couldn't be prepared. "
                          "Copy the email text into a message to ")
        + supportAddress + QStringLiteral(", and save the recording below to attach it yourself.");
}
inline const QString saveFailed = QStringLiteral("Couldn't save the recording. Try another folder, or share the text without audio.");

inline const QString saveTitle = QStringLiteral("Save the recording you want to share");
// The extension matches the WAV format in which the recording is encoded.
inline const QString savedFileName = QStringLiteral("Sayloft sample.wav");

} // namespace sayloft::FeedbackTexts
