/*
 * Holds the form's text and passes adds and removals to the dictionary. A view sends edits through
 * the setters and reads the state back on fieldsChanged and lastAddedChanged; setting an unchanged
 * text emits nothing. The dictionary and the history are held by reference and must outlive the
 * model.
 */
#include "ui/mywords/MyWordsModel.h"

#include "ui/common/TrayWindowTexts.h"

#include <algorithm>

namespace sayloft {

MyWordsModel::MyWordsModel(CorrectionsDictionary& dictionary, HistoryStore& history, RecordEvent record)
    : dictionary_(dictionary), history_(history), record_(std::move(record))
{
}

void MyWordsModel::setNewWrong(const QString& text)
{
    if (text == newWrong_)
        return;
    newWrong_ = text;
    emit fieldsChanged();
}

void MyWordsModel::setNewRight(const QString& text)
{
    if (text == newRight_)
        return;
    newRight_ = text;
    emit fieldsChanged();
}

bool MyWordsModel::isAddDisabled() const
{
    return newWrong_.trimmed().isEmpty() || newRight_.trimmed().isEmpty();
}

void MyWordsModel::add()
{
    // Return in the right field can reach this while the button is disabled, so the check is
    // repeated.
    if (isAddDisabled())
        return;
    const QString wrong = newWrong_.trimmed();
    const QString right = newRight_.trimmed();
    dictionary_.add(wrong, right);
    // An empty std::function throws when called; this test makes recording optional.
    if (record_)
        record_(SupportDiagnostics::Event::wordAdded);
    lastAdded_ = TrayWindowTexts::addedPair(wrong, right);
    emit lastAddedChanged();
    // Cleared directly, not through the setters, so one fieldsChanged covers both.
    newWrong_.clear();
    newRight_.clear();
    emit fieldsChanged();
}

void MyWordsModel::remove(const QUuid& id)
{
    dictionary_.remove(id);
    if (record_)
        record_(SupportDiagnostics::Event::wordRemoved);
}

void MyWordsModel::pickToken(const MishearReview::Token& token)
{
    setNewWrong(MishearReview::appendingSeed(token.seed, newWrong_));
    emit rightFieldFocusRequested();
}

void MyWordsModel::clearWrong()
{
    setNewWrong(QString());
}

void MyWordsModel::reset()
{
    setNewWrong(QString());
    setNewRight(QString());
    if (lastAdded_) {
        lastAdded_.reset();
        emit lastAddedChanged();
    }
}

std::vector<HistoryStore::Item> MyWordsModel::recentItems() const
{
    const auto& items = history_.items();
    // With 30 items the first 12 are copied, with 5 all 5. They are the newest only if the store
    // keeps its newest item first.
    const size_t n = std::min(items.size(), static_cast<size_t>(recentCount));
    return { items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n) };
}

QString MyWordsModel::listHeading() const
{
    const size_t n = dictionary_.entries().size();
    if (n == 0)
        return TrayWindowTexts::wordsIFix;
    return TrayWindowTexts::wordsIFix + QStringLiteral(" (") + QString::number(n) + QChar(')');
}

} // namespace sayloft
