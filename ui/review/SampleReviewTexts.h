/*
 * Holds the wording that SampleReviewView and SampleReviewWindow put on screen. The values are
 * inline, so the sources that include them share one object for each. The subtitle is a function
 * because the support address is known only at run time. Button wording is also a key:
 * SampleReviewView::button finds a button by comparing its text, so a caller should pass the
 * constant and not a retyped copy.
 */
#pragma once
// The texts of the "Review a dictation sample" window. Constants only; any thread.
#include <QString>

namespace sayloft::SampleReviewTexts {

inline const QString windowTitle = QStringLiteral("Review a dictation sample");
inline const QString heading = QStringLiteral("Help improve this dictation");
// Joined anew on each call, with the address put in unchanged. The sentence names the Prepare
// email button, so the two wordings have to change together.
inline QString subtitle(const QString& supportAddress)
{
    return QStringLiteral("Choose what to share with ") + supportAddress
        + QStringLiteral(". Prepare email opens an editable message in your email app; you decide whether to send it.");
}
inline const QString sampleGone = QStringLiteral("That sample was cleared or has expired.");
// Used on two buttons, one beside the "sample gone" note and one under the form. The view shows
// one of these sections at a time.
inline const QString close = QStringLiteral("Close");
inline const QString emailPrepared = QStringLiteral(
    "Continue in your email app. Review the text and any recording there, then send it only if you want to.");
inline const QString saved = QStringLiteral("Saved on this computer. No email sent.");
inline const QString discard = QStringLiteral("Discard");
inline const QString keep = QStringLiteral("Keep on this computer");
inline const QString prepareEmail = QStringLiteral("Prepare email\u2026");
inline const QString copyEmailText = QStringLiteral("Copy email text");
inline const QString privacyHint = QStringLiteral("If this example is too private, make a new dictation with made-up names and "
                                                  "details, then choose \u201CThis was wrong\u2026\u201D for that example.");
inline const QString textToInclude = QStringLiteral("Text to include (remove anything private)");
inline const QString intended = QStringLiteral("How you wanted it to look (optional)");
inline const QString notePlaceholder = QStringLiteral("What went wrong? (optional)");
inline const QString appPlaceholder = QStringLiteral("App you were writing in (optional)");
inline const QString recording = QStringLiteral("Recording (optional)");
// Describes what SampleReviewView::makeDraft collects, so a field added there needs a matching
// change in this sentence.
inline const QString whatIsShared = QStringLiteral("Only the text shown here goes into the email, along with your Sayloft version, "
                                                   "your desktop version and dictation mode. Your email provider may sync the "
                                                   "prepared draft before you send it.");
inline const QString includeRecording = QStringLiteral("Include the recording");
// Takes the place of the two recording texts below when the session has no audio as the form is
// built.
inline const QString recordingGone = QStringLiteral("This recording is no longer available. You can share just the text, or "
                                                    "dictate a short example and open this screen right away to include audio.");
inline const QString recordingWarning = QStringLiteral("The recording includes everything you said. Removing words from the "
                                                       "text does not remove them from the audio. Listen before including it.");
inline const QString recordingCopy = QStringLiteral("Preparing an email with audio keeps a temporary local copy for your mail "
                                                    "app. It is cleaned after an hour while Sayloft runs, or when you next open "
                                                    "the app.");
inline const QString listen = QStringLiteral("Listen");
inline const QString stop = QStringLiteral("Stop");
inline const QString saveRecording = QStringLiteral("Save recording\u2026");

} // namespace sayloft::SampleReviewTexts
