#pragma once
// The tray window's content: the header with the status symbol and line, the Dictate / My
// Words picker, the Dictate tab (setup row, cleanup picker, Writing Tools row, latest and
// recent dictations) or My Words, and the footer. It redraws the parts whose values change;
// no timer runs while it is idle. Main thread only.
#include "ui/tray/TrayWindowContentModel.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace sayloft {

class CorrectionsDictionary;
class MyWordsView;
class SegmentedPicker;
class SetupRowButton;
class SymbolView;
class UpdateColumn;
class UpdateReadyCard;
class UpdaterModel;

class TrayWindowContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 390;
    static constexpr int margin = 18;
    static constexpr int myWordsHeight = 460;

    TrayWindowContent(TrayWindowContentModel& model, CorrectionsDictionary& dictionary, QWidget* parent = nullptr);
    ~TrayWindowContent() override;

    TrayWindowContentModel& model() { return model_; }
    // A new showing: the Dictate tab and a fresh My Words.
    void reset();
    // Gives the keyboard to the chosen tab's segment.
    void focusStart();
    // Fills the updates column and the update-ready card's place from the update model.
    void showUpdates(UpdaterModel& updates, std::function<void()> openBetaNotes);
    UpdateColumn* updateColumn() const { return updateColumn_; }
    UpdateReadyCard* updateReadyCard() const { return updateCard_; }
    // Says at the top of the Dictate tab why the beta notes did not open, with a button that
    // copies `path`, where they are; gone at the next showing.
    void showBetaNotesProblem(const QString& message, const QString& path);
    QLabel* betaNotesMessage() const { return betaNotesMessage_; }
    QPushButton* copyBetaNotesPathButton() const { return copyBetaNotesPath_; }

    QLabel* statusLabel() const { return status_; }
    SymbolView* statusSymbol() const { return symbol_; }
    SegmentedPicker* sectionPicker() const { return sections_; }
    SegmentedPicker* cleanupPicker() const { return cleanup_; }
    QLabel* formatCaption() const { return formatCaption_; }
    SetupRowButton* setupRow() const { return setupRow_; }
    QPushButton* writingToolsButton() const { return writingTools_; }
    QLabel* writingToolsCaption() const { return writingToolsCaption_; }
    QWidget* recentSection() const { return recentSection_; }
    QScrollArea* recentScroll() const { return recentScroll_; }
    QPushButton* settingsButton() const { return settings_; }
    QPushButton* quitButton() const { return quit_; }
    MyWordsView* myWords() const { return myWords_; }

signals:
    // The content changed its height (a section came or went).
    void resized();

private:
    QWidget* buildHeader();
    QWidget* buildDictateTab();
    QWidget* buildFooter();
    void refreshStatus();
    void refreshSetupRow();
    void refreshCleanup();
    void refreshHistory();
    void showTab();
    void orderKeyboardFocus();

    TrayWindowContentModel& model_;
    CorrectionsDictionary& dictionary_;
    SymbolView* symbol_ = nullptr;
    QLabel* status_ = nullptr;
    SegmentedPicker* sections_ = nullptr;
    QWidget* dictateTab_ = nullptr;
    QWidget* myWordsHolder_ = nullptr;
    MyWordsView* myWords_ = nullptr;
    SetupRowButton* setupRow_ = nullptr;
    SegmentedPicker* cleanup_ = nullptr;
    QLabel* formatCaption_ = nullptr;
    QPushButton* writingTools_ = nullptr;
    QLabel* writingToolsCaption_ = nullptr;
    QWidget* recentDivider_ = nullptr;
    QWidget* recentSection_ = nullptr;
    QScrollArea* recentScroll_ = nullptr;
    QPushButton* settings_ = nullptr;
    QPushButton* quit_ = nullptr;
    QWidget* updateColumnPlace_ = nullptr;
    QWidget* updateCardPlace_ = nullptr;
    UpdateColumn* updateColumn_ = nullptr;
    UpdateReadyCard* updateCard_ = nullptr;
    QWidget* betaNotesProblem_ = nullptr;
    QLabel* betaNotesMessage_ = nullptr;
    QPushButton* copyBetaNotesPath_ = nullptr;
    QString betaNotesPath_;
};

} // namespace sayloft
