/*
 * Splits text into tappable tokens and works out what a tap puts in the field. tokens cuts at
 * white space and calls seed for each piece; appendingSeed later joins a seed to the field. tokens
 * and seed work on UTF-32, so a character outside the basic plane is one unit and is not cut in
 * half.
 */
#include "ui/mywords/MishearReview.h"

#include <QStringList>

#include <unicode/uchar.h>

namespace sayloft::MishearReview {
namespace {

bool isAlphanumeric(char32_t c)
{
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// The spaces and tabs a seed is trimmed of (line breaks are kept).
bool isSpaceOrTab(QChar c)
{
    return c == QChar('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

std::vector<Token> tokens(const QString& text)
{
    std::vector<Token> result;
    const std::u32string scalars = text.toStdU32String();
    std::u32string piece;
    auto close = [&] {
        if (piece.empty())
            return;
        const QString display = QString::fromStdU32String(piece);
        // The size before the push is the new token's index, so ids run 0, 1, 2 without gaps.
        result.push_back({ static_cast<int>(result.size()), display, seed(display) });
        piece.clear();
    };
    for (char32_t c : scalars) {
        // CR LF is two separators here, which splits the text exactly as one would.
        if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE))
            close();
        else
            piece.push_back(c);
    }
    close();
    return result;
}

QString seed(const QString& word)
{
    const std::u32string scalars = word.toStdU32String();
    size_t first = 0;
    while (first < scalars.size() && !isAlphanumeric(scalars[first]))
        ++first;
    if (first == scalars.size())
        return {};
    size_t last = scalars.size() - 1;
    // Needs no lower bound, as it stops at first at the latest. For (don't), first is 1 and last
    // is 5, which gives don't.
    while (!isAlphanumeric(scalars[last]))
        --last;
    return QString::fromStdU32String(scalars.substr(first, last - first + 1));
}

QString appendingSeed(const QString& seed, const QString& field)
{
    qsizetype begin = 0;
    qsizetype end = seed.size();
    while (begin < end && isSpaceOrTab(seed[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(seed[end - 1]))
        --end;
    const QString trimmed = seed.mid(begin, end - begin);
    if (trimmed.isEmpty())
        return field;
    if (field.isEmpty())
        return trimmed;
    const QStringList words = field.split(QChar(' '), Qt::SkipEmptyParts);
    // Just the last word is compared: a tap on york leaves the field new York as it is, but a tap
    // on new appends it again.
    if (!words.isEmpty() && words.back().compare(trimmed, Qt::CaseInsensitive) == 0)
        return field;
    return field + QChar(' ') + trimmed;
}

} // namespace sayloft::MishearReview
