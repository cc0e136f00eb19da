/*
 * Holds the wording as constants that are shared by the whole program, since inline gives one
 * object however many files include the header. Two small functions at the end build the texts
 * that contain a user's own words. Several texts refer to one another by name or describe the same
 * action, so a change of wording often has to be made in more than one place.
 */
#pragma once
// The texts of the tray window and My Words, one constant per text. Constants: any thread.
#include <QString>

namespace sayloft::TrayWindowTexts {

inline const QString title = QStringLiteral("Sayloft");
// Says "this key" without naming one, so the text stays right whichever talk key is chosen.
inline const QString statusHelp = QStringLiteral("Hold this key, speak, release. Your words appear where you were typing.");
inline const QString sectionPicker = QStringLiteral("Menu section");
inline const QString dictateTab = QStringLiteral("Dictate");
inline const QString myWordsTab = QStringLiteral("My Words");
inline const QString finishSetup = QStringLiteral("Finish quick setup");
inline const QString settings = QStringLiteral("Settings");
inline const QString quit = QStringLiteral("Quit");
// The idle line while the sound server offers no microphone (the tray icon is crossed out).
inline const QString noMicrophone = QString::fromUtf8("No microphone found \u2014 connect one to talk");
// The idle lines while the sound server has the chosen microphone muted, or its volume at zero.
inline const QString microphoneMuted = QString::fromUtf8("Microphone muted \u2014 unmute it to talk");
inline const QString microphoneAtZeroVolume = QString::fromUtf8("Microphone volume at zero \u2014 turn it up to talk");
// QStringLiteral makes a UTF-16 literal, so the escape gives the right character by itself. The
// fromUtf8 texts above also need the compiler to encode narrow strings as UTF-8.
inline const QString startingMicrophone = QStringLiteral("Starting microphone\u2026");
inline const QString listening = QStringLiteral("Listening\u2026");
inline const QString cleaningUp = QStringLiteral("Cleaning up\u2026");

// The cleanup picker.
inline const QString cleanup = QStringLiteral("Cleanup");
// The help texts below begin with these three names, and the Format texts also mention Tidy, so
// renaming a mode means changing those too.
inline const QString off = QStringLiteral("Off");
inline const QString tidy = QStringLiteral("Tidy");
inline const QString format = QStringLiteral("Format");
// Off still gives the recognizer's written form: its sentences come with capitals and periods.
inline const QString offHelp = QStringLiteral("Off: your words as the recognizer writes them, with capitals and periods \u2014 no cleanup.");
// The compiler joins the two pieces with nothing between them, so the first must end with its own
// space. The same holds for the other texts split over two lines.
inline const QString tidyHelp = QStringLiteral("Tidy (recommended): quickly fixes punctuation and capitals, removes some "
    "fillers, and handles clear spoken corrections such as \"Monday, no wait, Tuesday\".");
// This makes promises about behaviour, such as the layout it adds and that no AI model is used,
// and must be kept in step with what the cleanup does.
inline const QString formatHelp = QStringLiteral("Format: Tidy's cleanup plus layout: paragraphs, numbered lists, and email "
    "greetings and sign-offs on their own lines. Give longer emails a quick read before sending. No AI model.");
inline const QString formatCaption = QStringLiteral("Adds layout to Tidy's cleanup. Review names, amounts and wording before sending.");

// Writing Tools and the recent dictations.
inline const QString reviewLatest = QStringLiteral("Review latest with Writing Tools\u2026");
inline const QString reviewHelp = QStringLiteral("Opens an editable Sayloft window, then lets you choose the Proofread or Rewrite tools.");
inline const QString dictateFirst = QStringLiteral("Dictate something first, then use this optional review step.");
inline const QString writingToolsUnavailable = QStringLiteral("Writing Tools is not available on this computer right now.");
inline const QString copyHint = QStringLiteral("Click to copy, then paste where you want it.");
inline const QString recentDictations = QStringLiteral("Recent dictations");
// Ends with a space so that the dictation can follow directly.
inline const QString latestPrefix = QStringLiteral("Latest dictation: ");
// This and the next text describe the same two gestures, one as a sentence and one in short form,
// so they change together.
inline const QString rowAccessibleHint = QStringLiteral("Click to copy. Right-click if it came out wrong.");
inline const QString rowHelp = QStringLiteral("Click to copy | Right-click if it came out wrong");
inline const QString copy = QStringLiteral("Copy");
inline const QString thisWasWrong = QStringLiteral("This was wrong\u2026");

// My Words.
inline const QString myWordsTitle = QStringLiteral("Words I should always spell your way");
inline const QString myWordsHint = QStringLiteral("Tap a word I got wrong in a recent dictation, then tell me how to spell "
    "it \u2014 I'll fix it every time. Or type one in yourself.");
inline const QString recentCaption = QStringLiteral("Recent dictations \u2014 tap the word(s) I got wrong");
inline const QString iHear = QStringLiteral("I hear\u2026");
inline const QString writeItAs = QStringLiteral("Write it as\u2026");
inline const QString add = QStringLiteral("Add");
inline const QString clear = QStringLiteral("Clear");
// The two trailing spaces are part of the text and set it apart from whatever is put after it;
// trimming them closes that gap.
inline const QString added = QStringLiteral("Added  ");
inline const QString wordsIFix = QStringLiteral("Words I fix");
inline const QString noWordsYet = QStringLiteral("No words yet.");
// Joined with + and not through placeholders, so a word that contains something like %1 comes out
// as it is. The seed Jon gives: Tap to fix “Jon”.
inline QString tapToFix(const QString& seed) { return QStringLiteral("Tap to fix \u201C") + seed + QStringLiteral("\u201D"); }
// The misheard form comes first and the wanted spelling second: jon and John give “jon” → “John”.
// Swapped arguments would still compile, as both are strings, and would show the rule backwards.
inline QString addedPair(const QString& wrong, const QString& right)
{
    return QStringLiteral("\u201C") + wrong + QStringLiteral("\u201D \u2192 \u201C") + right + QStringLiteral("\u201D");
}

} // namespace sayloft::TrayWindowTexts
