#pragma once
// My Words: the user's own spellings. Lists the entries (Delete or the trash mark removes
// one), adds a pair from "I hear…" and "Write it as…", and offers the words of the recent
// dictations as buttons. Compact in the tray window, full in the settings window. Redraws when
// the dictionary or the history changes. Main thread only.
#include "ui/mywords/MyWordsModel.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace sayloft {

class MyWordsView : public QWidget {
    Q_OBJECT
public:
    // Words after this many in one dictation are left out of its row.
    static constexpr int maxTokensPerRow = 200;

    MyWordsView(bool compact, CorrectionsDictionary& dictionary, HistoryStore& history,
        MyWordsModel::RecordEvent record, QWidget* parent = nullptr);
    ~MyWordsView() override;

    MyWordsModel& model() { return *model_; }
    QLineEdit* wrongField() const { return wrongField_; }
    QLineEdit* rightField() const { return rightField_; }
    QPushButton* addButton() const { return addButton_; }
    QListWidget* list() const { return list_; }
    QLabel* confirmation() const { return confirmationText_; }
    QLabel* heading() const { return heading_; }
    QWidget* recentSection() const { return recentSection_; }
    // The focusable controls in reading order: the words, the fields, the button, the list.
    std::vector<QWidget*> focusOrder() const;

signals:
    // The recent dictations' words were built anew.
    void rebuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRecent();
    void refreshEntries();
    void refreshFields();
    void refreshConfirmation();
    void removeSelected();

    bool compact_;
    std::unique_ptr<MyWordsModel> model_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* recentSection_ = nullptr;
    QScrollArea* recentScroll_ = nullptr;
    QLineEdit* wrongField_ = nullptr;
    QLineEdit* rightField_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QWidget* confirmationRow_ = nullptr;
    QLabel* confirmationText_ = nullptr;
    QLabel* heading_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace sayloft
