#pragma once
// The state and operations of the My Words view: the two entry fields, the confirmation of the
// last add, picking a misheard word from a recent dictation, adding and removing entries. It
// holds no window; each showing of the view gets a fresh model. Main thread only.
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "services/support/SupportDiagnostics.h"
#include "ui/mywords/MishearReview.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace sayloft {

class MyWordsModel : public QObject {
    Q_OBJECT
public:
    using RecordEvent = std::function<void(SupportDiagnostics::Event)>;

    // How many of the newest dictations offer their words.
    static constexpr int recentCount = 12;

    MyWordsModel(CorrectionsDictionary& dictionary, HistoryStore& history, RecordEvent record);

    CorrectionsDictionary& dictionary() { return dictionary_; }
    HistoryStore& history() { return history_; }

    const QString& newWrong() const { return newWrong_; }
    const QString& newRight() const { return newRight_; }
    const std::optional<QString>& lastAdded() const { return lastAdded_; }
    // Typing in the fields.
    void setNewWrong(const QString& text);
    void setNewRight(const QString& text);

    // Either field blank after trimming white space and line breaks.
    bool isAddDisabled() const;
    void add();
    void remove(const QUuid& id);
    void pickToken(const MishearReview::Token& token);
    void clearWrong();
    // A new showing of the view: empty fields and no confirmation.
    void reset();

    // The newest dictations whose words are offered, newest first.
    std::vector<HistoryStore::Item> recentItems() const;
    // "Words I fix" or "Words I fix (3)".
    QString listHeading() const;

signals:
    void fieldsChanged();
    void lastAddedChanged();
    // The "Write it as…" field should take the keyboard focus.
    void rightFieldFocusRequested();

private:
    CorrectionsDictionary& dictionary_;
    HistoryStore& history_;
    RecordEvent record_;
    QString newWrong_;
    QString newRight_;
    std::optional<QString> lastAdded_;
};

} // namespace sayloft
