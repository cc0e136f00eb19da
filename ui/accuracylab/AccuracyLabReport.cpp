/*
 * Turns a session into plain text: pooled accuracies and missed scripted words feed the e-mail
 * subject and body, and those two are escaped into a mailto link. The overall and per-category
 * figures pool results picked by one shared filter. A null session is accepted throughout and
 * gives empty lists or a report with nothing scored. The session is only read, and nothing is kept
 * between calls.
 */
#include "ui/accuracylab/AccuracyLabReport.h"

#include "platform/base/Utf16.h"
#include "text/WordErrorRate.h"
#include "ui/accuracylab/AccuracyScoring.h"

namespace sayloft::AccuracyLabReport {
namespace {

constexpr int maxMissedLinesShown = 25;

// A null `category` picks every result. The pointers refer into the session's own results, so they
// hold only while the session lives and its results stay unchanged.
std::vector<const AccuracyStoredResult*> resultsWhere(const AccuracyStudySession* session, const QString* category)
{
    std::vector<const AccuracyStoredResult*> chosen;
    if (session == nullptr)
        return chosen;
    for (const auto& [id, result] : session->results)
        if (category == nullptr || result.category == *category)
            chosen.push_back(&result);
    return chosen;
}

} // namespace

double overallAccuracy(const AccuracyStudySession* session)
{
    return AccuracyScoring::pooledAccuracy(resultsWhere(session, nullptr));
}

std::optional<double> categoryBreakdown(const AccuracyStudySession* session, const QString& category)
{
    const auto chosen = resultsWhere(session, &category);
    // Returning none keeps a category without results apart from one that scored zero; the e-mail
    // body leaves the former out.
    if (chosen.empty())
        return std::nullopt;
    return AccuracyScoring::pooledAccuracy(chosen);
}

QStringList missedWordLines(const AccuracyStudySession* session)
{
    QStringList lines;
    if (session == nullptr)
        return lines;
    // Follows the selected phrases rather than the stored results, which puts the lines in test
    // order. A phrase not yet scored, or whose id is no longer known, is skipped.
    for (const QString& id : session->selectedPhraseIDs) {
        const auto result = session->results.find(id);
        const auto phrase = AccuracyPhrase::phrase(id);
        if (result == session->results.end() || !phrase)
            continue;
        const auto words = WER::normalizedWords(utf16View(phrase->text));
        // Positions count normalized words of the script, hence the normalizing above. With five
        // words, 0 to 4 give a line while -1 and 5 are passed over; the sign is tested before the
        // cast because -1 would turn into a huge unsigned index.
        for (int position : result->second.missedReferencePositions) {
            if (position >= 0 && static_cast<std::size_t>(position) < words.size())
                lines << toQString(words[static_cast<std::size_t>(position)]) + QStringLiteral(" \u2192 misheard or missed");
        }
    }
    return lines;
}

QString emailSubject(const Facts& facts)
{
    return QStringLiteral("Sayloft Accuracy \u2014 v") + facts.shortVersion + QStringLiteral(" (") + facts.build
        + QStringLiteral(") \u2014 ") + AccuracyScoring::percentString(overallAccuracy(facts.session));
}

QString emailBody(const Facts& facts)
{
    const AccuracyStudySession* session = facts.session;
    const int scored = session ? static_cast<int>(session->results.size()) : 0;
    QStringList lines;
    lines << QStringLiteral("Sayloft \u2014 Accuracy Lab results") << QString()
          << QStringLiteral("Version: v") + facts.shortVersion + QStringLiteral(" (") + facts.build + QStringLiteral(")")
          << QStringLiteral("Overall: ") + AccuracyScoring::percentString(overallAccuracy(session)) + QStringLiteral(" (")
              + QString::number(scored) + QStringLiteral(" of ") + QString::number(facts.phraseCount) + QStringLiteral(" phrases)")
          << QStringLiteral("Microphone: ") + displayText(session ? session->microphoneClass : AccuracyMicrophoneClass::preferNot)
          << QStringLiteral("Room: ") + displayText(session ? session->noiseBand : AccuracyNoiseBand::preferNot)
          << QString() << QStringLiteral("By category:");
    for (const QString& category : AccuracyPhrase::categories()) {
        if (const auto accuracy = categoryBreakdown(session, category))
            lines << QStringLiteral("  ") + category + QStringLiteral(": ") + AccuracyScoring::percentString(*accuracy);
    }
    const QStringList missed = missedWordLines(session);
    if (!missed.isEmpty()) {
        lines << QString() << QStringLiteral("Misheard or missed scripted words:");
        // With 40 missed words, the first 25 in test order are listed.
        for (int k = 0; k < missed.size() && k < maxMissedLinesShown; ++k)
            lines << QStringLiteral("  ") + missed[k];
    }
    lines << QString() << QStringLiteral("Scores from scripted phrases only. No audio or transcript is included.");
    return lines.join(QLatin1Char('\n'));
}

std::optional<QUrl> emailURL(const Facts& facts, const QString& supportAddress)
{
    // Escaped by hand so "&", "=", "+", "%" and line feeds inside the texts stay text.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(supportAddress, "@") + "?subject="
        + QUrl::toPercentEncoding(emailSubject(facts)) + "&body=" + QUrl::toPercentEncoding(emailBody(facts));
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    // The address is tested separately because a mailto link without a recipient can still parse
    // as a valid URL.
    if (!url.isValid() || supportAddress.isEmpty())
        return std::nullopt;
    return url;
}

} // namespace sayloft::AccuracyLabReport
