/*
 * Keeps the wording of the setup apart from the code that lays it out. Single strings serve as
 * titles, button labels and hints, while the arrays are handed to bulletList, so their element
 * order is their reading order. The groups follow the steps from welcome through microphone, talk
 * key, auto-paste and test to ready, then come the guidance, relaunch and fallback texts. Several
 * sentences refer to what surrounds them on the card ("the row above", a button's label), so
 * moving a widget or renaming a button can make a sentence untrue.
 */
#pragma once
// The first-run setup's own texts, one constant each, with the desktop's words in place of
// the other platform's ("this computer", "your desktop", "Settings", "Ctrl+V", "system tray").
// Constants: any thread.
#include <QString>

namespace sayloft::FirstRunSetupTexts {

// `inline` lets several source files include this header and share one object; a plain `const`
// would give each including file its own copy.
inline const QString windowTitle = QStringLiteral("Set up Sayloft");

inline const QString welcomeTitle = QStringLiteral("Let's get you talking");
inline const QString welcomeLines[] = { QStringLiteral("Talk to your computer, and it types for you."),
    QStringLiteral("Setup is just a few quick taps."),
    QString::fromUtf8("Your voice stays on this computer \u2014 always."),
    QStringLiteral("Never sent anywhere. Never recorded.") };
inline const QString letsGo = QStringLiteral("Let's go");

inline const QString micTitle = QStringLiteral("Let me hear you");
inline const QString micLines[] = { QStringLiteral("I turn your talking into typing."),
    QStringLiteral("So I need to use the microphone."), QStringLiteral("I only listen while you hold the talk key."),
    QStringLiteral("Never at any other time.") };
inline const QString turnOnMicrophone = QStringLiteral("Turn on the microphone");
inline const QString micHint = QString::fromUtf8("A little box will pop up. Tap \u201cAllow.\u201d");
inline const QString micOnTitle = QStringLiteral("Microphone is on");
inline const QString micOnLines[] = { QString::fromUtf8("Great \u2014 I can hear you now."),
    QStringLiteral("Next, let's set up your talk key.") };
// Shared by the cards that confirm the microphone, the talk key and auto-paste, so it must not
// name what comes next.
inline const QString next = QStringLiteral("Next");

inline const QString talkKeyTitle = QStringLiteral("Now, your talk key");
// These are promises about what is done with the keyboard: a change to what is listened to or kept
// has to be matched here.
inline const QString talkKeyLines[] = { QStringLiteral("To work in every app, I need to notice when you hold this key."),
    QString::fromUtf8("Your desktop will say I can \u201creceive keystrokes from any application.\u201d"),
    QStringLiteral("That sounds broad, but I only watch this talk key."),
    QStringLiteral("I don't collect the words you type.") };
inline const QString letMeNotice = QStringLiteral("Let me notice the talk key");
// Used under the buttons of both the talk key and the auto-paste request, hence no mention of
// which setting opens.
inline const QString opensSettingsHint = QStringLiteral("This opens a settings window. It only takes a moment.");
inline const QString switchTitle = QStringLiteral("Find this switch and turn it on");
// Both switch cards show these lines. "The row above" holds because the view puts
// SettingsTargetGuide before the list in each of those columns.
inline const QString switchLines[] = { QStringLiteral("A settings window just opened."),
    QStringLiteral("Scroll down the list to find the row above."), QStringLiteral("Tap its switch so it turns blue."),
    QStringLiteral("Then come back here.") };
// Takes the place of turnedItOn on the same button while the talk key is being verified; the
// button is disabled for that time.
inline const QString checking = QString::fromUtf8("Checking\u2026");
inline const QString turnedItOn = QStringLiteral("I turned it on");
inline const QString talkKeyReadyTitle = QStringLiteral("Talk key is ready");
inline const QString talkKeyReadyLines[] = { QStringLiteral("All set."),
    QStringLiteral("Now I'll notice the moment you hold that key.") };

inline const QString autoPasteTitle = QStringLiteral("Last one: let me type for you");
inline const QString autoPasteLines[] = { QStringLiteral("One more okay and you're done."),
    QStringLiteral("Your words appear right where your cursor is."),
    QString::fromUtf8("All by themselves \u2014 you never have to paste."),
    QStringLiteral("Without this, you'd paste the words yourself.") };
inline const QString letMeType = QStringLiteral("Let me type your words");
// Leads on to the test step, so declining auto-paste does not end the setup.
inline const QString skipPaste = QString::fromUtf8("Skip \u2014 I'll paste my words myself");
inline const QString autoPasteReadyTitle = QStringLiteral("All set to type for you");
inline const QString autoPasteReadyLines[] = { QStringLiteral("Lovely."),
    QStringLiteral("Your words will now land right where you're typing.") };

inline const QString testTitle = QStringLiteral("Let's make sure it works");
inline const QString testWatch = QStringLiteral("Keep an eye on the very top-center of your screen.");
// A function because the key's label is known only at run time: "Right Ctrl" gives "Hold your talk
// key (Right Ctrl) and say anything, then let go." Joining with + keeps a percent sign in a label
// literal, which arg() could take for a placeholder.
inline QString testSentence(const QString& keyLabel) { return QStringLiteral("Hold your talk key (") + keyLabel + QStringLiteral(") and say anything, then let go."); }
// The three beats are shown together, not one at a time, in this order: red, yellow, green.
inline const QString beatListening = QString::fromUtf8("Listening\u2026");
inline const QString beatCleaning = QString::fromUtf8("Cleaning up\u2026");
inline const QString beatTyping = QString::fromUtf8("Typing it out\u2026");
// Used by both test cards, with and without a microphone; either way it goes to the ready step.
inline const QString skipThis = QStringLiteral("Skip this");
// The test step while the sound server offers no microphone: it moves on by itself when one appears.
inline const QString noMicTitle = QStringLiteral("No microphone found");
inline const QString noMicLines[] = { QStringLiteral("I can't hear you yet: there's no microphone."),
    QStringLiteral("Plug one in, or check your sound settings."),
    QStringLiteral("I'll carry on by myself as soon as one appears.") };
inline const QString openSoundSettings = QStringLiteral("Open sound settings");
inline const QString itWorks = QString::fromUtf8("It works! \U0001F389");
inline const QString iHeard = QStringLiteral("I heard:");
// Chosen by the clipboard outcome alone, before the focused field is looked at, and accompanied by
// the turnOnAutoPaste button.
inline const QString hadToCopy = QStringLiteral("I had to copy it instead of typing it for you.");
inline const QString turnOnAutoPaste = QStringLiteral("Turn on auto-paste");
// Claims success outright, so it is shown only when the words were not merely copied and the
// focused field was known to be editable.
inline const QString typedIt = QStringLiteral("And I typed it right where your cursor was.");
// A paste keystroke that went to no text field: the words are only in the recent dictations.
inline const QString noTextField = QStringLiteral("No text box had the focus, so nothing was typed.");
// A paste keystroke into a window that tells the accessibility bus nothing (xterm, Tk, …).
inline const QString sentToWindow = QStringLiteral("Your words were sent to the window you were typing in. "
    "If they're not there, they're in Recent dictations.");
// Stands below noTextField. Adjacent literals are joined as they are, so the space before the
// closing quote of the first piece is needed to keep the words apart.
inline const QString findItInRecent = QStringLiteral("It's kept in your recent dictations: click the Sayloft icon "
    "in your system tray, then click the dictation to copy it.");
inline const QString startUsing = QStringLiteral("Start using Sayloft");
inline const QString tryOnceMore = QStringLiteral("Try once more");

inline const QString readyTitle = QStringLiteral("You're all set!");
inline const QString readyLines[] = { QStringLiteral("Hold the talk key down."), QStringLiteral("Say something."),
    QString::fromUtf8("Let go \u2014 your words appear where you're typing.") };
inline const QString readyHelp = QStringLiteral("If your words don't show up, you probably weren't clicked into a text box. "
    "Click the Sayloft icon in your system tray, click your last dictation to copy it, then click where you want it and press Ctrl+V.");

inline const QString lookForThis = QStringLiteral("Look for this:");
inline const QString guideLabel = QStringLiteral("In the settings list, find the row named Sayloft and turn its switch on.");
inline const QString notInList = QString::fromUtf8("Don\u2019t see \u201cSayloft\u201d in the list?");
inline const QString notInListLines[] = { QStringLiteral("Click the small + button under the list."),
    QStringLiteral("Choose your Applications folder."), QStringLiteral("Pick Sayloft, then click Open."),
    QStringLiteral("Flip its switch on, then come back.") };
inline const QString addAgain = QStringLiteral("Add me to the list again");

inline const QString relaunchTitle = QString::fromUtf8("Got it \u2014 switching it on");
inline const QString relaunchLines[] = { QStringLiteral("I'll close and come right back on my own."),
    QStringLiteral("This takes just a second."), QStringLiteral("You don't need to do anything.") };
inline const QString almostThere = QStringLiteral("Almost there");
// The last line quotes the label in tryAgain, and the second points to the button named by
// openSettingsWindow; change them together.
inline const QString checkLines[] = { QStringLiteral("Let's double-check one thing."),
    QStringLiteral("Open the settings window below."), QStringLiteral("Find the row above and turn its switch on."),
    QString::fromUtf8("Then come back and tap \u201cTry again.\u201d") };
inline const QString openSettingsWindow = QStringLiteral("Open the settings window");
inline const QString tryAgain = QStringLiteral("Try again");
inline const QString goBack = QStringLiteral("Go back");

// What this desktop cannot do, said plainly where the card would send the user elsewhere.
inline const QString noMicrophoneHelp = QStringLiteral("No microphone found. Plug one in or turn it on in your sound settings; this page moves on by itself.");
// Replaces noMicrophoneHelp on the microphone card once its settings page could not be opened,
// since the button then led nowhere.
inline const QString noSoundSettingsHelp = QStringLiteral("Open your desktop's sound settings and choose an input device; this page moves on by itself.");
inline const QString noTalkKeyHelp = QStringLiteral("The talk key needs an X11 session with the XInput extension. On Wayland, log out and choose an X11 (Xorg) session at the login screen.");
// Shown on both auto-paste cards, and on the test result when the accessibility page could not be
// opened.
inline const QString noAutoPasteHelp = QStringLiteral("Typing for you needs the X server's XTest extension, which this session lacks. Your words will wait on the clipboard: press Ctrl+V to paste them.");

} // namespace sayloft::FirstRunSetupTexts
