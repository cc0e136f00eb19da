/*
 * Splits at white space and drops empty pieces, so leading or trailing blanks add nothing.
 */
#include "services/words/WordCount.h"

#include <QRegularExpression>

namespace sayloft {

int64_t wordCount(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("[\\p{White_Space}]+"));
    return text.split(whiteSpace, Qt::SkipEmptyParts).size();
}

} // namespace sayloft
