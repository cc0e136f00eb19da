// Writes round after round through the real stores, for the kill test: each round sets the
// integer "killTestRound", replaces the history with one item "round <n>", replaces My Words
// with one entry whose replacement is "round <n>", and records a support-log event whose value
// is n. After a round has fully reached the disk it prints "<n>" on its own line.
//   store_writer <first round> <rounds, 0 = until killed>
// Files go where XDG_CONFIG_HOME and XDG_DATA_HOME point, as for the application.
#include "platform/SettingsFile.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "services/support/SupportDiagnostics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

using namespace sayloft;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_writer <first round> <rounds, 0 = until killed>\n");
        return 2;
    }
    const long first = std::atol(argv[1]);
    const long rounds = std::atol(argv[2]);
    SettingsFile& defaults = SettingsFile::standard();
    HistoryStore history(defaults);
    CorrectionsDictionary words(defaults);
    SupportDiagnostics& log = SupportDiagnostics::shared();
    for (long n = first; rounds == 0 || n < first + rounds; ++n) {
        const QString text = QStringLiteral("round %1").arg(n);
        defaults.setInteger(QStringLiteral("killTestRound"), n);
        HistoryStore::Item item;
        item.id = QUuid::createUuid();
        item.text = text;
        item.date = static_cast<double>(QDateTime::currentSecsSinceEpoch());
        history.setItems({ item });
        history.save();
        words.setEntries({ CorrectionsDictionary::Entry { QUuid::createUuid(), QStringLiteral("kill test"), text } });
        words.save();
        log.record(SupportDiagnostics::Event::wordAdded, std::nullopt, std::nullopt, n);
        if (!log.flush(5.0))
            return 1;
        std::printf("%ld\n", n);
        std::fflush(stdout);
    }
    return 0;
}
