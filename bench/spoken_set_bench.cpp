// The spoken set through the real application at Format: every recording in bench/data/spoken-set
// (NAME.wav, read by festival's US voice from the first line of NAME.txt; the text expected at
// Format follows on the next lines) is dictated into a multi-line field, and the landed text is
// compared with the expected one. Printed per dictation and in total: layout as expected (line and
// paragraph breaks after the same words, matched through the word alignment so that a misheard
// word before a break is not a layout fault; the strict count, same word before each break,
// beside it), exact text, plain word error rate (against the words
// spoken, the spoken marks left out), written-form word error rate (against the expected text),
// and, for the dictations that speak "comma", "period", "colon", "semicolon" or "new paragraph",
// whether each came out as its mark; then the application's resident memory. Not a timed test:
// run it by hand inside the desktop rig, after building the application and the helper window:
//   cmake --build build-release --target sayloft text_target bench_spoken_set
//   scripts/desktop-rig.sh build-release/tests/bench_spoken_set [--app PATH] [--load] [NAME...]
// --app runs another build of the application (an earlier commit's, to compare); --log FILE keeps
// the application's log (the loaded pass's in FILE.loaded); NAMEs pick recordings. --load dictates the set a second time on a busy
// machine (stress-ng's processor, disk and memory workers, one of each per core, and a second rig
// beside this one dictating the set over and over) and prints, per recording, whether the text
// that landed is identical to the quiet pass's, and how many are: a dictation's text must not
// depend on the machine's load.
#include "bench/AppOnRig.h"
#include "services/words/HistoryStore.h"
#include "text/WordErrorRate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace sayloft {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

struct Dictation {
    QString name;
    QString spoken;   // what the voice read
    QString expected; // the text expected at Format
};

// The spoken marks the goal counts, each with the mark it should become ("" for a list separator,
// which becomes a line of its own).
struct SpokenMark {
    const char* words;
    const char* mark;
};
constexpr SpokenMark spokenMarks[] = {
    { "new paragraph", "\n\n" }, { "semicolon", ";" }, { "colon", ":" }, { "comma", "," }, { "period", "." },
};

std::vector<Dictation> readSet(const QString& folder, const QStringList& only)
{
    std::vector<Dictation> set;
    const QStringList files = QDir(folder).entryList({ "*.txt" }, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        QFile in(folder + "/" + file);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(in.readAll());
        const qsizetype firstBreak = text.indexOf('\n');
        Dictation d { QFileInfo(file).completeBaseName(), text.left(firstBreak).trimmed(), text.mid(firstBreak + 1).trimmed() };
        if ((only.isEmpty() || only.contains(d.name)) && QFile::exists(folder + "/" + d.name + ".wav"))
            set.push_back(d);
    }
    return set;
}

std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

struct Break {
    std::size_t wordsBefore = 0; // the text's words before the break
    QString wordBefore;          // the last of them
    bool paragraph = false;
};

// The breaks of a text, in order.
std::vector<Break> breaks(const QString& text)
{
    std::vector<Break> found;
    const QString trimmed = text.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] != '\n')
            continue;
        qsizetype end = i;
        while (end < trimmed.size() && (trimmed[end] == '\n' || trimmed[end] == ' '))
            ++end;
        const auto before = WER::normalizedWords(u16(trimmed.left(i)));
        found.push_back({ before.size(), before.empty() ? QString() : QString::fromStdU16String(before.back()),
            trimmed.mid(i, end - i).count('\n') > 1 });
        i = end - 1;
    }
    return found;
}

// Whether the landed text breaks where the expected one does, strictly: after the same word.
bool sameBreakWords(const QString& expected, const QString& landed)
{
    const auto a = breaks(expected);
    const auto b = breaks(landed);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const Break& x, const Break& y) { return x.wordBefore == y.wordBefore && x.paragraph == y.paragraph; });
}

// Whether the landed text breaks where the expected one does, in the words' alignment: each break
// after the landed word that stands for the same expected word, so that a word misheard before a
// break ("Warm jacket." for "Warm jackets.") is counted by the word error rates, not here.
bool sameBreakPlaces(const QString& expected, const QString& landed)
{
    const auto alignment = WER::compute(u16(expected), u16(landed));
    // For each landed word, the expected words the alignment has used up by it.
    std::vector<std::size_t> expectedUpTo;
    std::size_t used = 0;
    for (const auto& token : alignment.tokens) {
        used += token.ref ? 1 : 0;
        if (token.hyp)
            expectedUpTo.push_back(used);
    }
    const auto a = breaks(expected);
    const auto b = breaks(landed);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const Break& x, const Break& y) {
        const std::size_t place = y.wordsBefore == 0 ? 0 : expectedUpTo[y.wordsBefore - 1];
        return x.wordsBefore == place && x.paragraph == y.paragraph;
    });
}

// The spoken sentence without its spoken marks: the words a plain recogniser should give.
QString plainReference(const QString& spoken)
{
    QString text = " " + spoken.toLower() + " ";
    for (const auto& m : spokenMarks)
        text.replace(" " + QString::fromLatin1(m.words) + " ", " ");
    return text.trimmed();
}

struct Score {
    int errors = 0;
    int words = 0;
    void add(const WER::Result& r)
    {
        errors += r.substitutions + r.deletions + r.insertions;
        words += r.referenceWords;
    }
    double rate() const { return words ? 100.0 * errors / words : 0.0; }
};

// Whether every spoken mark came out as its mark: each mark word spoken is gone from the landed
// words (some best alignment of the spoken words with the landed ones deletes it: leaving it out
// of the spoken words saves one error, where a word heard in its place, "common" for "comma",
// saves none), and the landed text holds at least as many of each mark as the expected one.
// Nothing when no mark was spoken.
std::optional<bool> marksCameOut(const Dictation& d, const QString& landed)
{
    bool any = false;
    bool all = true;
    for (const auto& m : spokenMarks) {
        if (!(" " + d.spoken.toLower() + " ").contains(" " + QString::fromLatin1(m.words) + " "))
            continue;
        any = true;
        all = all && landed.count(QString::fromLatin1(m.mark)) >= d.expected.count(QString::fromLatin1(m.mark));
    }
    if (!any)
        return std::nullopt;
    const auto errors = [&](const QStringList& spoken) {
        const auto r = WER::compute(u16(spoken.join(' ')), u16(landed));
        return r.substitutions + r.deletions + r.insertions;
    };
    QStringList spoken;
    for (const auto& word : WER::normalizedWords(u16(d.spoken)))
        spoken << QString::fromStdU16String(word);
    const QStringList markWords = { "comma", "period", "colon", "semicolon" };
    const int heard = errors(spoken);
    for (qsizetype i = 0; i < spoken.size(); ++i) {
        const bool newParagraph = spoken[i] == "new" && i + 1 < spoken.size() && spoken[i + 1] == "paragraph";
        if (!markWords.contains(spoken[i]) && !newParagraph)
            continue;
        QStringList without = spoken;
        without.remove(i, newParagraph ? 2 : 1);
        if (errors(without) != heard - (newParagraph ? 2 : 1))
            all = false;
        i += newParagraph ? 1 : 0;
    }
    return all;
}

class Rig {
public:
    bool start(const QString& program)
    {
        return app_.start(program, [](SettingsFile& settings) {
            settings.setBool("autoPaste", true);
            settings.setString("recordingMode", "hold");
            settings.setString("cleanupLevel", "format");
        }, 10.0);
    }

    // The text that landed in the emptied field for this recording, or nothing.
    std::optional<QString> dictate(const QString& recording)
    {
        auto& target = *app_.target;
        if (!target.set("text", "") || !target.focus("text"))
            return std::nullopt;
        const std::size_t before = historyCount();
        app_.key(true);
        const bool fed = app_.feed(recording);
        app_.key(false);
        if (!fed || !pumpUntil([&] { return historyCount() > before; }, 90))
            return std::nullopt;
        QString landed = target.text("text").value_or("");
        // The paste may still be on its way when the history is written.
        pumpUntil([&] {
            pumpFor(0.5);
            const QString now = target.text("text").value_or("");
            const bool settled = now == landed && !now.isEmpty();
            landed = now;
            return settled;
        }, 10);
        return landed;
    }

    const QString& log() const { return app_.log; }
    double residentMegabytes() const { return app_.residentMegabytes(); }

private:
    std::size_t historyCount() const
    {
        const auto raw = SettingsFile(app_.settingsPath()).dataValue("recentHistory");
        return raw ? HistoryStore::decode(*raw).value_or(std::vector<HistoryStore::Item> {}).size() : 0;
    }

    testing::AppOnRig app_;
};

QString escaped(const QString& text)
{
    return testing::TextTarget::escape(text);
}

// One pass over the set: each dictation's landed text, in order, its scores printed as it lands,
// then the totals.
std::vector<QString> scoredPass(Rig& rig, const std::vector<Dictation>& set)
{
    std::vector<QString> texts;
    int laidOut = 0;
    int laidOutStrictly = 0;
    int exact = 0;
    int marksSpoken = 0;
    int marksOut = 0;
    Score plain;
    Score plainSentences;
    // The numbered lists' "1." for the spoken "number one" counts as errors against the spoken words.
    Score plainBesideNumbers;
    Score written;
    for (const Dictation& d : set) {
        const QString landed = rig.dictate(QStringLiteral(SAYLOFT_SPOKEN_SET_DIR) + "/" + d.name + ".wav").value_or("").trimmed();
        texts.push_back(landed);
        const bool layout = sameBreakPlaces(d.expected, landed);
        const bool strictLayout = sameBreakWords(d.expected, landed);
        const bool same = landed == d.expected;
        const auto plainResult = WER::compute(u16(plainReference(d.spoken)), u16(landed));
        const auto writtenResult = WER::compute(u16(d.expected), u16(landed));
        const auto marks = marksCameOut(d, landed);
        laidOut += layout;
        laidOutStrictly += strictLayout;
        exact += same;
        plain.add(plainResult);
        if (d.name.startsWith("plain-"))
            plainSentences.add(plainResult);
        if (!d.name.startsWith("num-"))
            plainBesideNumbers.add(plainResult);
        written.add(writtenResult);
        if (marks) {
            ++marksSpoken;
            marksOut += *marks;
        }
        Score one;
        one.add(plainResult);
        Score oneWritten;
        oneWritten.add(writtenResult);
        std::printf("%-16s layout=%s%s exact=%s plainWER=%5.1f%% writtenWER=%5.1f%% marks=%s\n  expected: %s\n  landed:   %s\n",
            d.name.toUtf8().constData(), layout ? "yes" : "NO", layout && !strictLayout ? " (a word before a break misheard)" : "", same ? "yes" : "no", one.rate(), oneWritten.rate(),
            marks ? (*marks ? "yes" : "NO") : "-", escaped(d.expected).toUtf8().constData(), escaped(landed).toUtf8().constData());
        std::fflush(stdout);
    }
    const int n = static_cast<int>(set.size());
    std::printf("\nTOTAL %d dictations: layout as expected %d/%d (%d/%d with the same word before each break), exact text %d/%d, plain WER %.1f%% (plain sentences %.1f%%, "
                "all but the numbered lists %.1f%%), "
                "written-form WER %.1f%%, spoken marks came out %d/%d\n",
        n, laidOut, n, laidOutStrictly, n, exact, n, plain.rate(), plainSentences.rate(), plainBesideNumbers.rate(), written.rate(), marksOut, marksSpoken);
    std::fflush(stdout);
    return texts;
}

// The busy machine of --load: stress-ng's processor, disk and memory workers, one of each per
// core, and a second rig (its own X server, sound server and application) dictating the set
// over and over beside this one until told to stop.
class MixedLoad {
public:
    bool start(const QString& program)
    {
        const QString cores = QString::number(std::max(1, QThread::idealThreadCount()));
        stress_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        stress_.start("stress-ng", { "--cpu", cores, "--io", cores, "--vm", cores, "--vm-bytes", "128M", "--quiet" });
        if (!stress_.waitForStarted(5000)) {
            std::fprintf(stderr, "stress-ng did not start (scripts/install-deps.sh installs it)\n");
            return false;
        }
        const QString rigScript = QFileInfo(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED"))).absolutePath() + "/desktop-rig.sh";
        stopFile_ = stopFolder_.filePath("stop");
        companion_.start(rigScript, { QCoreApplication::applicationFilePath(), "--companion", stopFile_, "--app", program });
        // Dictating once its application has warmed up.
        if (!companion_.waitForStarted(5000)
            || !pumpUntil([this] { return companion_.readAllStandardOutput().contains("companion dictating")
                                       || companion_.state() != QProcess::Running; }, 180)
            || companion_.state() != QProcess::Running) {
            std::fprintf(stderr, "the second rig did not start dictating:\n%s\n", companion_.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    ~MixedLoad()
    {
        if (QFile stop(stopFile_); !stop.open(QIODevice::WriteOnly))
            companion_.terminate();
        if (companion_.state() != QProcess::NotRunning && !pumpUntil([this] { return companion_.state() == QProcess::NotRunning; }, 120)) {
            companion_.terminate();
            companion_.waitForFinished(10000);
        }
        if (stress_.state() != QProcess::NotRunning) {
            stress_.terminate();
            if (!stress_.waitForFinished(10000))
                stress_.kill();
        }
    }

private:
    QProcess stress_;
    QProcess companion_;
    QTemporaryDir stopFolder_;
    QString stopFile_;
};

// The second rig of --load: dictates the set over and over until the stop file appears or
// its folder is gone.
int runCompanion(const QString& program, const std::vector<Dictation>& set, const QString& stopFile)
{
    Rig rig;
    if (!rig.start(program))
        return 1;
    std::printf("companion dictating\n");
    std::fflush(stdout);
    int dictations = 0;
    // The stop file's folder goes with the first rig: a companion that missed the stop file
    // (its rig was terminated before it looked) still ends instead of dictating on for ever.
    const QDir stopFolder = QFileInfo(stopFile).dir();
    while (!QFile::exists(stopFile) && stopFolder.exists()) {
        rig.dictate(QStringLiteral(SAYLOFT_SPOKEN_SET_DIR) + "/" + set[static_cast<std::size_t>(dictations) % set.size()].name + ".wav");
        ++dictations;
    }
    std::fprintf(stderr, "companion: %d dictations\n", dictations);
    return 0;
}

int run(const QStringList& arguments)
{
    QString program = QCoreApplication::applicationDirPath() + "/../sayloft";
    QStringList only;
    QString logFile;
    QString companionStopFile;
    bool underLoad = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--app" && i + 1 < arguments.size())
            program = arguments[++i];
        else if (arguments[i] == "--log" && i + 1 < arguments.size())
            logFile = arguments[++i];
        else if (arguments[i] == "--companion" && i + 1 < arguments.size())
            companionStopFile = arguments[++i];
        else if (arguments[i] == "--load")
            underLoad = true;
        else
            only << arguments[i];
    }
    const auto set = readSet(QStringLiteral(SAYLOFT_SPOKEN_SET_DIR), only);
    if (set.empty()) {
        std::fprintf(stderr, "no recordings in %s\n", SAYLOFT_SPOKEN_SET_DIR);
        return 2;
    }
    if (!companionStopFile.isEmpty())
        return runCompanion(program, set, companionStopFile);
    auto rig = std::make_unique<Rig>();
    if (!rig->start(program))
        return 1;
    const double idleMegabytes = rig->residentMegabytes();
    const auto quiet = scoredPass(*rig, set);
    std::printf("resident memory: idle after warm-up %.1f MB, after the set %.1f MB\n", idleMegabytes, rig->residentMegabytes());
    if (QFile out(logFile); !logFile.isEmpty() && out.open(QIODevice::WriteOnly))
        out.write(rig->log().toUtf8());

    if (underLoad) {
        std::printf("\nUNDER LOAD: stress-ng --cpu/--io/--vm %d each, and a second rig dictating beside this one\n", QThread::idealThreadCount());
        std::vector<QString> loaded;
        {
            MixedLoad load;
            if (!load.start(program))
                return 1;
            // A fresh application, so its decoder starts from the state the quiet pass's did:
            // what a decoder has heard (its running mean of the voice) rightly shapes what it
            // hears next, and only the load may differ between the passes. The quiet one goes
            // first: it would hear the talk key too.
            rig.reset();
            Rig busyRig;
            if (!busyRig.start(program))
                return 1;
            loaded = scoredPass(busyRig, set);
            if (QFile out(logFile + ".loaded"); !logFile.isEmpty() && out.open(QIODevice::WriteOnly))
                out.write(busyRig.log().toUtf8());
        }
        int identical = 0;
        std::printf("\nQUIET AND LOADED TEXTS\n");
        for (std::size_t i = 0; i < set.size(); ++i) {
            const bool same = loaded[i] == quiet[i];
            identical += same;
            std::printf("%-16s identical=%s\n", set[i].name.toUtf8().constData(), same ? "yes" : "NO");
            if (!same)
                std::printf("  quiet:  %s\n  loaded: %s\n", escaped(quiet[i]).toUtf8().constData(), escaped(loaded[i]).toUtf8().constData());
        }
        std::printf("IDENTICAL under load %d/%zu\n", identical, set.size());
    }
    return 0;
}

} // namespace
} // namespace sayloft

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return sayloft::run(QApplication::arguments().mid(1));
}
