// Every text the user can meet speaks of this desktop: no key symbols, key names or places of
// the other platform, neither in the source's string literals nor in what the windows show.
#include "ui/setup/KeyboardHintPresentation.h"
#include "ui/setup/FirstRunSetupTexts.h"
#include "ui/setup/FirstRunSetupView.h"
#include "ui/common/TalkKeyNames.h"

#include "support/FakeClock.h"
#include "support/FakeFirstRunSetupSystem.h"
#include "support/TempHome.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sayloft {
namespace {

using Card = FirstRunSetupModel::Card;
using Step = FirstRunSetupModel::Step;

// The other platform's key symbols, key names, places and system pieces; words match whole
// and in any letter case, so the stored "rightOption" is not a hit but "option" is.
QStringList otherPlatformWords(const QString& text)
{
    static const QRegularExpression pattern(
        QString::fromUtf8("\u2318|\u2325|\u2303|\U0001F310"
                          "|\\b(option|command|mac|macos|finder|dock|system settings|menu bar|menu-bar|menubar)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Hits come in text order, and a word that occurs twice is listed twice. An empty list is what
    // the callers take as a pass.
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

struct Literal {
    int line;
    QString text;
};

// Reads a C++ escape at `i` (just after the backslash) and appends what it stands for.
qsizetype appendEscape(const QString& source, qsizetype i, QString& out)
{
    // `i` must be a valid index, since at() does no bounds handling of its own. Each path returns
    // the index just past the escape, where the caller goes on reading.
    const QChar c = source.at(i);
    const auto hex = [&](int digits) {
        bool ok = false;
        const uint code = source.mid(i + 1, digits).toUInt(&ok, 16);
        if (ok) {
            const char32_t point = code;
            // Going through UCS-4 matters for code points above U+FFFF: U+1F310 becomes two
            // QChars, which a single QChar could not hold.
            out += QString::fromUcs4(&point, 1);
        }
        return i + 1 + digits;
    };
    switch (c.unicode()) {
    case 'u': return hex(4);
    case 'U': return hex(8);
    case 'n': out += '\n'; return i + 1;
    case 't': out += '\t'; return i + 1;
    // Covers \" and \\, which stand for the character itself.
    default: out += c; return i + 1;
    }
}

// The string literals of a C++ source file, escapes decoded; comments, character literals
// and #include lines are skipped.
std::vector<Literal> stringLiterals(const QString& source)
{
    std::vector<Literal> literals;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = source.size();
    // Looks ahead without running off the end: past the last character it gives a null QChar,
    // which equals none of the characters compared below.
    const auto at = [&](qsizetype k) { return k < n ? source.at(k) : QChar(); };
    // One pass with one branch per construct, and each branch moves `i` forward, so the loop ends.
    // Comments are tested before quotes, so a quote inside a comment does not open a literal.
    while (i < n) {
        const QChar c = source.at(i);
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && at(i + 1) == '/') {
            // Stops on the newline instead of consuming it, so that the first branch counts the
            // line.
            while (i < n && source.at(i) != '\n')
                ++i;
        } else if (c == '/' && at(i + 1) == '*') {
            i += 2;
            while (i < n && !(source.at(i) == '*' && at(i + 1) == '/')) {
                // This loop swallows the newlines of the block comment itself, so it has to count
                // them, or the line of each later literal would be too small.
                line += source.at(i) == '\n' ? 1 : 0;
                ++i;
            }
            i += 2;
        } else if (c == '#' && source.mid(i, 8) == QLatin1String("#include")) {
            // An include path is no text for the user, yet "ui/Option.h" would match "option". The
            // newline is again left for the first branch.
            while (i < n && source.at(i) != '\n')
                ++i;
        } else if (c == '\'' && !(i > 0 && source.at(i - 1).isLetterOrNumber() && at(i + 1).isDigit())) {
            // A character literal (a digit separator such as 1'000 is not one).
            ++i;
            // A backslash skips two characters, so the escaped quote in '\'' does not end the
            // literal early. Consuming the whole literal also keeps the quote in '"' from opening
            // a string.
            while (i < n && source.at(i) != '\'')
                i += source.at(i) == '\\' ? 2 : 1;
            ++i;
        } else if (c == 'R' && at(i + 1) == '"' && !(i > 0 && (source.at(i - 1).isLetterOrNumber() || source.at(i - 1) == '_'))) {
            // For R"x(menu "bar")x" the delimiter between the quote and the parenthesis is x, so
            // the text ends at )x" and the inner quotes belong to it. Nothing is decoded, because
            // a raw string has no escapes.
            const qsizetype open = source.indexOf('(', i + 2);
            const QString close = ')' + source.mid(i + 2, open - i - 2) + '"';
            const qsizetype end = source.indexOf(close, open);
            const QString body = source.mid(open + 1, end - open - 1);
            literals.push_back({ line, body });
            // Counted after the literal is stored, so a raw string of several lines is reported at
            // the line where it starts.
            line += int(body.count('\n'));
            i = end + close.size();
        } else if (c == '"') {
            Literal literal { line, {} };
            ++i;
            while (i < n && source.at(i) != '"') {
                // The escape is consumed as a unit, so \" adds a quote to the text and does not
                // end the literal.
                if (source.at(i) == '\\')
                    i = appendEscape(source, i + 1, literal.text);
                else
                    literal.text += source.at(i++);
            }
            ++i;
            literals.push_back(literal);
        } else {
            ++i;
        }
    }
    return literals;
}

// What a hit looks like in a failure message: where it is and the words found.
using Hits = std::vector<std::string>;

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function: the
// test is marked as failed, but the caller goes on to the next folder.
void scanSources(const QString& folder, Hits& hits)
{
    QDirIterator files(QStringLiteral(SAYLOFT_SOURCE_DIR "/") + folder, { "*.h", "*.cpp" }, QDir::Files,
        QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++scanned;
        for (const Literal& literal : stringLiterals(QString::fromUtf8(file.readAll()))) {
            const QStringList found = otherPlatformWords(literal.text);
            if (!found.isEmpty())
                hits.push_back(QStringLiteral("%1:%2: \"%3\" has %4")
                                   .arg(QDir(QStringLiteral(SAYLOFT_SOURCE_DIR)).relativeFilePath(path))
                                   .arg(literal.line)
                                   .arg(literal.text, found.join(", "))
                                   .toStdString());
        }
    }
    // A misspelt or moved folder gives an iterator without files and so no hits, which would look
    // like a pass. The count turns that into a failure.
    EXPECT_GT(scanned, 0) << folder.toStdString() << " holds sources";
}

// Only `text` is searched; `where` merely labels the message, so it may hold a stored value. An
// empty text, such as an unset tooltip, gives no hit.
void check(const QString& where, const QString& text, Hits& hits)
{
    const QStringList found = otherPlatformWords(text);
    if (!found.isEmpty())
        hits.push_back(QStringLiteral("%1: \"%2\" has %3").arg(where, text, found.join(", ")).toStdString());
}

// Puts each hit on its own indented line, starting with a line break so that the list stands below
// the message it is appended to.
std::string list(const Hits& hits)
{
    std::string text;
    for (const std::string& hit : hits)
        text += "\n  " + hit;
    return text;
}

TEST(PlatformWordsTest, TheScanFindsTheOtherPlatformsWordsAndSymbolsButNotStoredValues)
{
    // The false cases guard the word boundaries: in "rightOption" the O follows a letter, in
    // "commandVPosted" a V follows the word, and in "Machine" an h follows "mac", so none of them
    // is a whole word.
    const std::pair<const char*, bool> cases[] = {
        { "Hold the option key (\u2325)", true },
        { "\u2318V to paste", true },
        { "\u2303", true },
        { "Fn / \U0001F310 key", true },
        { "Click the icon in your menu bar", true },
        { "Open System Settings", true },
        { "Your voice stays on this Mac", true },
        { "Show me in Finder", true },
        { "Keep it in the Dock", true },
        { "Right Command key", true },
        { "rightOption", false },
        { "rightCommand", false },
        { "commandVPosted", false },
        { "Hold the right Alt key", false },
        { "Machine learning stays on this computer", false },
        { "Click the Sayloft icon in your system tray", false },
    };
    for (const auto& [text, hit] : cases)
        EXPECT_EQ(!otherPlatformWords(QString::fromUtf8(text)).isEmpty(), hit) << text;
}

TEST(PlatformWordsTest, TheLiteralReaderDecodesEscapesAndSkipsComments)
{
    // The doubled backslashes keep the escapes spelled out in the sample, so that stringLiterals
    // decodes them and not the compiler. The sample also holds each trap: a quoted include, quotes
    // in comments, a quote as a character literal and a digit separator.
    const QString source = QString::fromUtf8(
        "#include \"ui/Option.h\"\n"
        "// \"option in a comment\"\n"
        "/* \"command\n in a block\" */\n"
        "auto a = QString::fromUtf8(\"Hold (\\u2325)\");\n"
        "char q = '\"'; int big = 1'000;\n"
        "auto b = R\"x(menu \"bar\")x\"; auto c = \"\\U0001F310 \\\"quoted\\\"\";\n");
    const std::vector<Literal> literals = stringLiterals(source);
    // An ASSERT, because the lines below index the result. Three are left: the include, the
    // comments and '"' give none.
    ASSERT_EQ(literals.size(), 3u);
    EXPECT_EQ(literals[0].line, 5); // the block comment spans two lines
    EXPECT_EQ(literals[0].text, QString::fromUtf8("Hold (\u2325)"));
    EXPECT_EQ(literals[1].line, 7);
    EXPECT_EQ(literals[1].text, QStringLiteral("menu \"bar\""));
    EXPECT_EQ(literals[2].text, QString::fromUtf8("\U0001F310 \"quoted\""));
}

TEST(PlatformWordsTest, NoStringLiteralOfTheApplicationNamesTheOtherPlatform)
{
    Hits hits;
    // The folders are listed by hand and searched with their subfolders; a new top-level folder is
    // covered only once it is added here.
    for (const char* folder : { "ui", "services", "pipeline", "app", "feedback", "audio" })
        scanSources(QString::fromLatin1(folder), hits);
    EXPECT_TRUE(hits.empty()) << "texts naming the other platform:" << list(hits);
}

TEST(PlatformWordsTest, TalkKeyNamesAndPicturesNameThePcKeys)
{
    Hits hits;
    for (HotkeyChoice key : allHotkeyChoices) {
        // The raw value only tells the messages apart by key; it is not searched itself.
        const QString raw = QString::fromLatin1(rawValue(key));
        check(raw + " name", TalkKeyNames::name(key), hits);
        check(raw + " label", TalkKeyNames::label(key), hits);
        check(raw + " test sentence", FirstRunSetupTexts::testSentence(TalkKeyNames::label(key)), hits);
        const KeyboardHintPresentation hint = KeyboardHintPresentation::forKey(key);
        check(raw + " caption", hint.sentence, hits);
        check(raw + " accessibility label", hint.accessibilityLabel, hits);
        for (const auto& cap : hint.caps) {
            check(raw + " cap", cap.glyph, hits);
            check(raw + " cap name", cap.name, hits);
        }
    }
    EXPECT_TRUE(hits.empty()) << list(hits);
}

// Every card of the setup, for every talk key: the texts, button titles, accessible names and
// tooltips its widgets carry.
TEST(PlatformWordsTest, EverySetupCardShowsOnlyThisDesktopsWords)
{
    testing::TempHome home;
    testing::FakeClock clock;
    // One settings file serves all rounds of the loops below, which is why each round first
    // removes the relaunch markers.
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    using Arrange = std::function<void(testing::FakeFirstRunSetupSystem&, FirstRunSetupModel&)>;
    // Sets the three permissions on the fake system first and then has the model refresh, so the
    // model does not work with the old answers.
    const auto grant = [](testing::FakeFirstRunSetupSystem& s, FirstRunSetupModel& m, bool mic, bool listen, bool post) {
        s.mic = mic;
        s.listen = listen;
        s.post = post;
        m.refreshPermissions();
    };
    // A relaunch that does not happen: the relaunch screen, then the manual help.
    const auto relaunchFrom = [&](Step step, bool listen, bool help) {
        // The parameters are captured by value because this lambda runs after relaunchFrom has
        // returned. The clock is captured by reference, so that advance() moves the test's own
        // clock and not a copy.
        return [=, &clock](testing::FakeFirstRunSetupSystem& s, FirstRunSetupModel& m) {
            grant(s, m, true, listen, false);
            m.setStep(step);
            s.relaunchStarts = false;
            m.relaunchToApply();
            if (help) {
                clock.advance(FirstRunSetupModel::relaunchDelay);
                m.openSettingsFromHelp();
            }
        };
    };
    // The card follows from step, permissions and what was pressed. At Step::hotkey, without
    // listening it is talkKeyRequest, after opening the settings talkKeySwitch, and with listening
    // granted talkKeyReady.
    const std::pair<Card, Arrange> cards[] = {
        { Card::welcome, [](auto&, auto&) {} },
        { Card::microphoneRequest, [](auto&, auto& m) { m.setStep(Step::microphone); m.turnOnMicrophone(); } },
        { Card::microphoneOn, [&](auto& s, auto& m) { grant(s, m, true, false, false); m.setStep(Step::microphone); } },
        { Card::talkKeyRequest, [&](auto& s, auto& m) { grant(s, m, true, false, false); m.setStep(Step::hotkey); } },
        { Card::talkKeySwitch, [&](auto& s, auto& m) {
            grant(s, m, true, false, false);
            m.setStep(Step::hotkey);
            m.openTalkKeyListeningSettings();
        } },
        { Card::talkKeyReady, [&](auto& s, auto& m) { grant(s, m, true, true, false); m.setStep(Step::hotkey); } },
        { Card::autoPasteRequest, [&](auto& s, auto& m) { grant(s, m, true, true, false); m.setStep(Step::autopaste); } },
        { Card::autoPasteSwitch, [&](auto& s, auto& m) {
            grant(s, m, true, true, false);
            m.setStep(Step::autopaste);
            m.openAccessibilitySettings();
        } },
        { Card::autoPasteReady, [&](auto& s, auto& m) { grant(s, m, true, true, true); m.setStep(Step::autopaste); } },
        { Card::testWaiting, [&](auto& s, auto& m) { grant(s, m, true, true, true); m.setStep(Step::test); } },
        { Card::testResult, [&](auto& s, auto& m) {
            grant(s, m, true, true, false);
            m.setStep(Step::test);
            // The baseline has to be taken before the dictation, so that the dictation counts as
            // new. Posting is not granted here, which fits the outcome copiedToClipboard.
            m.captureTestBaseline();
            s.dictate("go forward", TextInserter::Outcome::copiedToClipboard);
            m.advanceIfGranted();
        } },
        { Card::ready, [&](auto& s, auto& m) { grant(s, m, true, true, true); m.setStep(Step::ready); } },
        { Card::relaunch, relaunchFrom(Step::autopaste, true, false) },
        { Card::manualHelp, relaunchFrom(Step::hotkey, false, true) },
    };

    Hits hits;
    for (HotkeyChoice key : allHotkeyChoices) {
        for (const auto& [card, arrange] : cards) {
            // Both relaunch cards go through relaunchToApply, so markers left by an earlier round
            // must not affect this one.
            defaults.remove("ZNQ.relaunchCount");
            defaults.remove("ZNQ.lastRelaunchEpoch");
            // Built in the order system, model, view, each on the one before, so the view goes
            // first at the end of the round.
            testing::FakeFirstRunSetupSystem system(defaults);
            system.key = key;
            system.paneExists = false; // the notes that say what to do by hand are shown too
            FirstRunSetupModel model(system, [] {});
            FirstRunSetupView view(model, true);
            // The view already exists when the card is arranged, so the texts checked below are
            // those it shows after following the model, not only those it was built with.
            arrange(system, model);
            // Without this, an arrangement that lands on another card would check the wrong texts
            // and still pass.
            ASSERT_EQ(model.card(), card) << int(card);
            const QString where = QStringLiteral("card %1 with %2").arg(int(card)).arg(QString::fromLatin1(rawValue(key)));
            // findChildren also goes into nested widgets, and hidden ones are included.
            for (QWidget* widget : view.findChildren<QWidget*>()) {
                check(where + " accessible name", widget->accessibleName(), hits);
                check(where + " accessible description", widget->accessibleDescription(), hits);
                check(where + " tooltip", widget->toolTip(), hits);
                if (auto* label = qobject_cast<QLabel*>(widget))
                    check(where, label->text(), hits);
                if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    check(where + " button", button->text(), hits);
            }
        }
    }
    EXPECT_TRUE(hits.empty()) << list(hits);
}

} // namespace
} // namespace sayloft
