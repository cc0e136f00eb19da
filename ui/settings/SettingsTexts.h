/*
 * Keeps the window's wording in one place, so code that builds the widgets names a constant
 * instead of repeating a text. Each constant is a complete sentence or label without placeholders;
 * texts that carry numbers are built in SpeedTexts. Being inline, each is one object shared by the
 * whole program. They are constructed during static initialisation, so another global's
 * constructor cannot count on them being ready. Several come in pairs for opposite states, and
 * some quote each other's words, so rewording one can mean rewording its partner.
 */
#pragma once
// The texts of the settings window, one constant per text. Constants: any thread.
#include <QString>

namespace sayloft::SettingsTexts {

inline const QString windowTitle = QStringLiteral("Sayloft Settings");

// The tabs.
inline const QString general = QStringLiteral("General");
// SettingsWindow finds its tabs by page pointer, not by label, so rewording a tab name leaves the
// icons and the tab order alone.
inline const QString myWords = QStringLiteral("My Words");
inline const QString speed = QStringLiteral("Speed");
inline const QString accuracy = QStringLiteral("Accuracy");
inline const QString privacy = QStringLiteral("Privacy");

// General: Startup.
inline const QString startup = QStringLiteral("Startup");
inline const QString openAtLogin = QStringLiteral("Open Sayloft when I log in");
inline const QString openAtLoginCaption = QStringLiteral("Keeps the talk key ready after a restart. Turn this off if you prefer to open the app yourself.");

// General: Cleanup.
inline const QString cleanup = QStringLiteral("Cleanup");
inline const QString tidyUp = QStringLiteral("Tidy up my dictation");
// The three level labels share one form: the level's name, a colon, then its effect.
// cleanupCaption refers to Tidy by that name, so a renamed level has to be renamed there too.
inline const QString levelOff = QStringLiteral("Off: exactly what I said");
inline const QString levelTidy = QStringLiteral("Tidy: clean up my words (recommended)");
inline const QString levelFormat = QStringLiteral("Format: paragraphs + cleanup");
// States as fact that cleanup is local and uses no AI model; a change to how cleanup works has to
// be checked against this sentence.
inline const QString cleanupCaption = QStringLiteral("Tidy fixes punctuation and capitalization while protecting literal text. Cleanup runs on this computer without an AI model.");

// General: Vocabulary.
inline const QString vocabulary = QStringLiteral("Vocabulary");
// Contains a plain ampersand. Qt button texts read a single one as a shortcut marker and show a
// literal one only when it is doubled, which matters for the kind of widget that displays this.
inline const QString developerNames = QStringLiteral("Recognize developer & AI tool names");
inline const QString developerNamesHelp = QStringLiteral("Optional pack for GitHub, Claude, Supabase, and similar tool names. Everything stays on this computer.");
inline const QString vocabularyCaption = QStringLiteral("Helps with approved names like GitGuardian. Some tool names sound like everyday phrases, so this pack is optional. Everything runs on this computer.");

// General: Microphone.
inline const QString microphone = QStringLiteral("Microphone");
inline const QString dictateWith = QStringLiteral("Dictate with");
// The built-in choice is offered only where the sound server lists a built-in microphone.
inline const QString dictateWithHelp = QStringLiteral("The built-in microphone is recommended for quick starts. Choose the system default microphone or a specific microphone to use another device. Startup timings are measured locally after dictation.");
// Goes with microphoneCaptionNoBuiltIn: both leave out the built-in microphone, so they belong to
// the same condition. Mixing one with the other set would recommend a choice that is not in the
// list.
inline const QString dictateWithHelpNoBuiltIn = QStringLiteral("Dictation uses the system default microphone unless you choose a specific one. Startup timings are measured locally after dictation.");
inline const QString builtInMicrophone = QStringLiteral("Built-in microphone (recommended)");
inline const QString systemInput = QStringLiteral("System default microphone");
// For a chosen microphone that is not connected at the moment; reconnectMicrophone gives the two
// ways out of that state.
inline const QString disconnectedMicrophone = QStringLiteral("Selected microphone (disconnected)");
// The escapes are curly quotation marks. The quoted word is a status the user is told to wait for,
// so it has to match what is displayed while listening.
inline const QString microphoneCaption = QStringLiteral("The built-in microphone usually starts quickest. USB and Bluetooth microphones can take longer. Wait for \u201CListening\u201D before speaking. Playback stays the same.");
inline const QString microphoneCaptionNoBuiltIn = QStringLiteral("Sayloft listens to the system default microphone of your sound settings unless you choose another here. USB and Bluetooth microphones can take longer to start. Wait for \u201CListening\u201D before speaking. Playback stays the same.");
inline const QString reconnectMicrophone = QStringLiteral("Reconnect this microphone or choose another to dictate.");
// The figures are written by hand and have to agree with the code that measures. A median hides a
// single slow start: for 180, 190 and 900 ms it is 190, where the mean would be about 423.
inline const QString startupTimesExplained = QStringLiteral("Startup times appear after use: the median of up to five recent starts on this computer, in milliseconds (1,000 ms = 1 second). They vary by device and setup.");

// General: Talk key.
inline const QString talkKey = QStringLiteral("Talk key");
inline const QString whenIPress = QStringLiteral("When I press the talk key");
// The two ways to use the talk key. holdKeyTitle belongs to this one; tapKeyTitle and
// toggleCaption belong to the tapping one, and swapping them would describe the wrong gesture.
inline const QString holdToTalk = QStringLiteral("Hold to talk");
inline const QString tapToStartStop = QStringLiteral("Tap to start, tap to stop");
inline const QString toggleCaption = QStringLiteral("Tap once to start listening, tap again to stop \u2014 no need to hold a key down.");
inline const QString holdKeyTitle = QStringLiteral("Hold this key to talk");
inline const QString tapKeyTitle = QStringLiteral("Tap this key to start and stop");
// The Fn key is handled by the keyboard itself and never reaches the X server. Offered, with its
// caption, only while it is the stored choice.
inline const QString fnUnavailable = QStringLiteral("Fn key (cannot be used on this desktop)");
inline const QString fnCaption = QStringLiteral("The Fn key cannot be the talk key on this desktop: the keyboard keeps it to itself and never passes it on.");

// General: Pasting.
inline const QString pasting = QStringLiteral("Pasting");
inline const QString typeAutomatically = QStringLiteral("Type my words automatically at the cursor");
// The advice to press Ctrl+V holds only if the words are on the clipboard even when they are typed
// automatically.
inline const QString autoPasteOnHelp = QStringLiteral("Types your words where you're typing. Click inside the text field first (blinking cursor) \u2014 especially in Cursor, VS Code, or browser chat boxes. If nothing appears, press Ctrl+V once.");
inline const QString autoPasteOffHelp = QStringLiteral("Copies your words to the clipboard. Press Ctrl+V to paste where you're typing.");
// Reads as a sequence with the next two: why the permission is needed, the action that leads to
// it, and the restart that has to follow.
inline const QString autoPasteNeedsPermission = QStringLiteral("Auto-paste needs your okay to type into other apps.");
inline const QString turnOnPermission = QStringLiteral("Turn on the permission");
inline const QString reopenAfterPermission = QStringLiteral("After you switch it on, quit and reopen Sayloft.");
// The short counterparts of the two help texts above: this one for automatic pasting, the next for
// copying only.
inline const QString pastedCaption = QStringLiteral("Your words are pasted where you're typing.");
inline const QString copiedCaption = QStringLiteral("Your words are copied; press Ctrl+V to paste them.");

// General: Setup and About.
inline const QString setup = QStringLiteral("Setup");
inline const QString runSetupAgain = QStringLiteral("Run setup again\u2026");
inline const QString clearRecent = QStringLiteral("Clear recent dictations");
inline const QString about = QStringLiteral("About");
inline const QString version = QStringLiteral("Version");

// Speed.
inline const QString speedCaption = QStringLiteral("Based on recent dictations saved on this computer.");
inline const QString speedHeader = QStringLiteral("Your dictation speed");
inline const QString speedEmpty = QStringLiteral("Your words per minute will appear after your next dictation.");
// SpeedTexts::typingBenchmarkText() spells this unit out in its own string, so a change of unit
// name has to be made in both places.
inline const QString wpm = QStringLiteral("WPM");
inline const QString benchmarkHelp = QStringLiteral("A general comparison. Sayloft does not measure your keyboard activity.");
// Describes what a click will do, not what is shown now: this one fits while the exact
// milliseconds are visible, and the next one while the plain words are.
inline const QString showPlainTiming = QStringLiteral("Click to show the plain-language timing");
inline const QString showExactTiming = QStringLiteral("Click to show the exact average in milliseconds");

// Privacy.
inline const QString privateDictation = QStringLiteral("Private dictation on this computer");
// Promises about accounts, tracking and network use. Any new connection the program makes has to
// be weighed against this text.
inline const QString privacyStatement = QStringLiteral("Normal transcription and cleanup happen on this computer. Sayloft has no accounts and no tracking. It periodically checks the signed update feed for new versions, and you can also check manually.");
inline const QString saveReport = QStringLiteral("Save support report\u2026");
inline const QString preparingReport = QStringLiteral("Preparing report\u2026");
// Lists what the report leaves out, so a field added to the report has to stay within this
// description.
inline const QString reportContents = QStringLiteral("This report contains technical notes only. No dictated words, audio, clipboard contents, or text from other apps. Nothing in it is sent automatically.");
// Preparing and saving fail separately, each with its own advice: restarting for this one, another
// location for saveFailed.
inline const QString reportFailed = QStringLiteral("Couldn't prepare the support report");
inline const QString reportFailedHelp = QStringLiteral("Please try again after restarting Sayloft.");
inline const QString saveDialogTitle = QStringLiteral("Save support report");
inline const QString reportFileName = QStringLiteral("Sayloft Support Report.json");
inline const QString saveFailed = QStringLiteral("Couldn't save the support report");
inline const QString saveFailedHelp = QStringLiteral("Try choosing another location.");
inline const QString ok = QStringLiteral("OK");

} // namespace sayloft::SettingsTexts
