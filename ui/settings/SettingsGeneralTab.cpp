/*
 * Builds the General settings page as eight sections and keeps its controls in step with the
 * stored settings. A user's change goes to a setter on settings_; a change signal from settings_
 * leads to a slot that reads the stored value again and redraws the control. Redrawing blocks the
 * control's own signals, so showing a value is not taken for a new choice. Option lists and texts
 * that depend on stored values come mostly from the model functions, while permission checks and
 * actions outside the settings go through hooks_.
 */
#include "ui/settings/SettingsGeneralTab.h"

#include "services/settings/AppSettings.h"
#include "services/common/AppVersion.h"
#include "ui/settings/SettingsGeneralModel.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/common/CleanupLevelHelp.h"
#include "ui/common/SetupSymbol.h"
#include "ui/common/SystemColors.h"
#include "ui/common/WheelNeedsFocus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sayloft {
namespace {

namespace T = SettingsTexts;
namespace M = SettingsGeneralModel;

// Makes the small secondary text used under the controls. The size is relative to the label's own
// font, so a 10 pt font at the default scale of 0.9 gives 9 pt. warningLine recolours the
// PlaceholderText role, so the two functions must keep using the same role.
QLabel* caption(const QString& text, qreal scale = 0.9)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText); // the secondary text colour of the palette
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

// Adds a titled box to the end of the page. The layout type matters, because column casts the
// box's layout to QVBoxLayout.
QGroupBox* section(const QString& title, QVBoxLayout* into)
{
    auto* box = new QGroupBox(title);
    into->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(6);
    return box;
}

// Use it only with a box whose layout is a QVBoxLayout, such as one from section: static_cast
// checks nothing at run time.
QVBoxLayout* column(QGroupBox* box)
{
    return static_cast<QVBoxLayout*>(box->layout());
}

// A caption-sized warning line with the triangle symbol, in orange.
QWidget* warningLine(const QString& text)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QColor orange = SystemColors::orange.resolve();
    layout->addWidget(new SetupSymbol(QStringLiteral("exclamationmark.triangle.fill"), 14, orange));
    // caption draws with the PlaceholderText role, so changing that one colour in this label's own
    // palette turns its text orange and leaves the other captions as they are.
    auto* label = caption(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::PlaceholderText, orange);
    label->setPalette(palette);
    layout->addWidget(label, 1);
    return row;
}

// A real button that looks like a link, so it keeps keyboard use and the clicked signal. The style
// sheet removes border and padding so that the text starts level with the captions around it.
QPushButton* linkButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setForegroundRole(QPalette::Link);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: palette(link); }"));
    return button;
}

} // namespace

// The settings are held by reference and must outlive the tab; the hooks are moved in. The
// permission hooks can be called before the constructor returns, because the Pasting section ends
// with showPasting, so they must be ready to answer by then. Each show function runs only after
// the widgets it touches exist, which fixes the order inside a section. The connections use this
// as context and end with the tab.
SettingsGeneralTab::SettingsGeneralTab(AppSettings& settings, SettingsHooks hooks, QWidget* parent)
    : QWidget(parent), settings_(settings), hooks_(std::move(hooks))
{
    const SettingsPage::Page page = SettingsPage::scrolling(this, { 16, 12, 16, 16 }, 12);
    QVBoxLayout* sections = page.column;

    // 1. Startup. The autostart entry needs no approval on this desktop: no warning row.
    {
        QGroupBox* box = section(T::startup, sections);
        openAtLogin_ = new QCheckBox(T::openAtLogin);
        // Set before toggled is connected, so the first value is not written back to the settings.
        openAtLogin_->setChecked(settings_.openAtLogin());
        column(box)->addWidget(openAtLogin_);
        column(box)->addWidget(caption(T::openAtLoginCaption));
        connect(openAtLogin_, &QCheckBox::toggled, this, [this](bool on) { settings_.setOpenAtLogin(on); });
        connect(&settings_, &AppSettings::openAtLoginChanged, this, [this] {
            // setChecked emits toggled when the state differs. Without the blocker, a change that
            // came from the settings would be written to them again.
            const QSignalBlocker block(openAtLogin_);
            openAtLogin_->setChecked(settings_.openAtLogin());
        });
    }

    // 2. Cleanup.
    {
        QGroupBox* box = section(T::cleanup, sections);
        auto* row = new QFormLayout;
        cleanup_ = new QComboBox;
        cleanup_->setAccessibleName(T::tidyUp);
        // Each item carries its enum value as data, and both reading and selecting go through that
        // data, so items can be reordered without changing what is stored. CleanupLevel::medium
        // has no item; showCleanup maps it to one that exists.
        cleanup_->addItem(T::levelOff, static_cast<int>(CleanupLevel::none));
        cleanup_->addItem(T::levelTidy, static_cast<int>(CleanupLevel::light));
        cleanup_->addItem(T::levelFormat, static_cast<int>(CleanupLevel::format));
        row->addRow(T::tidyUp, cleanup_);
        column(box)->addLayout(row);
        column(box)->addWidget(caption(T::cleanupCaption));
        // activated is sent only for a choice by the user, even if the same item is picked again;
        // setCurrentIndex in showCleanup does not trigger it.
        connect(cleanup_, &QComboBox::activated, this, [this](int index) {
            settings_.setCleanupLevel(static_cast<CleanupLevel>(cleanup_->itemData(index).toInt()));
        });
        connect(&settings_, &AppSettings::cleanupLevelChanged, this, &SettingsGeneralTab::showCleanup);
        showCleanup();
    }

    // 3. Vocabulary.
    {
        QGroupBox* box = section(T::vocabulary, sections);
        // "&" would mark a shortcut letter in a button's text.
        vocabulary_ = new QCheckBox(QString(T::developerNames).replace(QLatin1Char('&'), QStringLiteral("&&")));
        vocabulary_->setToolTip(T::developerNamesHelp);
        vocabulary_->setChecked(settings_.developerToolsVocabularyEnabled());
        column(box)->addWidget(vocabulary_);
        column(box)->addWidget(caption(T::vocabularyCaption));
        connect(vocabulary_, &QCheckBox::toggled, this, [this](bool on) { settings_.setDeveloperToolsVocabularyEnabled(on); });
        connect(&settings_, &AppSettings::developerToolsVocabularyEnabledChanged, this, [this] {
            const QSignalBlocker block(vocabulary_);
            vocabulary_->setChecked(settings_.developerToolsVocabularyEnabled());
        });
    }

    // 4. Microphone.
    {
        QGroupBox* box = section(T::microphone, sections);
        auto* row = new QFormLayout;
        microphone_ = new QComboBox;
        microphone_->setAccessibleName(T::dictateWith);
        // The width comes from a minimum of 24 characters and not from the longest entry, so a
        // long microphone name does not widen the page.
        microphone_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        microphone_->setMinimumContentsLength(24);
        row->addRow(T::dictateWith, microphone_);
        column(box)->addLayout(row);
        // This label and the status line start empty, since their texts depend on the inputs;
        // showMicrophones fills both.
        microphoneCaption_ = caption({});
        column(box)->addWidget(microphoneCaption_);
        microphoneStatus_ = caption({});
        column(box)->addWidget(microphoneStatus_);
        connect(microphone_, &QComboBox::activated, this, [this](int index) {
            // The item data is the text made by storageString. If it cannot be read back as a
            // selection, the stored choice stays as it is.
            if (auto selection = MicrophoneSelection::fromStorageString(microphone_->itemData(index).toString()))
                settings_.setMicrophoneSelection(*selection);
        });
        connect(&settings_, &AppSettings::microphoneSelectionChanged, this, &SettingsGeneralTab::showMicrophones);
        // Start-up times are part of the option texts, so a new time needs new labels even when
        // the selection has not changed.
        connect(&settings_, &AppSettings::microphoneStartupHistoryChanged, this, &SettingsGeneralTab::showMicrophones);
        showMicrophones();
    }

    // 5. Talk key.
    {
        QGroupBox* box = section(T::talkKey, sections);
        auto* row = new QFormLayout;
        mode_ = new QComboBox;
        mode_->setAccessibleName(T::whenIPress);
        mode_->addItem(T::holdToTalk, static_cast<int>(RecordingMode::hold));
        mode_->addItem(T::tapToStartStop, static_cast<int>(RecordingMode::toggle));
        row->addRow(T::whenIPress, mode_);
        column(box)->addLayout(row);
        toggleCaption_ = caption(T::toggleCaption);
        column(box)->addWidget(toggleCaption_);
        auto* keyRow = new QFormLayout;
        // The title and the key list depend on stored values, so both are left empty here and
        // filled by showTalkKey.
        hotkeyTitle_ = new QLabel;
        hotkey_ = new QComboBox;
        keyRow->addRow(hotkeyTitle_, hotkey_);
        column(box)->addLayout(keyRow);
        fnCaption_ = caption(T::fnCaption);
        column(box)->addWidget(fnCaption_);
        connect(mode_, &QComboBox::activated, this, [this](int index) {
            settings_.setRecordingMode(static_cast<RecordingMode>(mode_->itemData(index).toInt()));
        });
        connect(hotkey_, &QComboBox::activated, this, [this](int index) {
            const auto key = static_cast<HotkeyChoice>(hotkey_->itemData(index).toInt());
            // Compared before setHotkey, because afterwards the stored key would already be the
            // new one. The hook runs after the key is stored, so a listener restarted by it can
            // read the new value. Picking the current key again stores it but does not call the
            // hook.
            const bool changed = key != settings_.hotkey();
            settings_.setHotkey(key);
            if (changed && hooks_.talkKeyChanged)
                hooks_.talkKeyChanged();
        });
        connect(&settings_, &AppSettings::recordingModeChanged, this, &SettingsGeneralTab::showTalkKey);
        connect(&settings_, &AppSettings::hotkeyChanged, this, &SettingsGeneralTab::showTalkKey);
        showTalkKey();
    }

    // 6. Pasting.
    {
        QGroupBox* box = section(T::pasting, sections);
        autoPaste_ = new QCheckBox(T::typeAutomatically);
        column(box)->addWidget(autoPaste_);
        // The warning line, the button and the note share one parent, so showPasting can show or
        // hide all three with a single call.
        pasteWarning_ = new QWidget;
        auto* warning = new QVBoxLayout(pasteWarning_);
        warning->setContentsMargins(0, 0, 0, 0);
        warning->setSpacing(6);
        warning->addWidget(warningLine(T::autoPasteNeedsPermission));
        QPushButton* turnOn = linkButton(T::turnOnPermission);
        warning->addWidget(turnOn, 0, Qt::AlignLeft);
        warning->addWidget(caption(T::reopenAfterPermission, 0.8));
        column(box)->addWidget(pasteWarning_);
        pasteCaption_ = caption({});
        column(box)->addWidget(pasteCaption_);
        connect(turnOn, &QPushButton::clicked, this, [this] {
            // Calling an empty std::function throws std::bad_function_call, so a hook is tested
            // before it is called.
            if (hooks_.requestAutoPastePermission)
                hooks_.requestAutoPastePermission();
        });
        connect(autoPaste_, &QCheckBox::toggled, this, [this](bool on) { settings_.setAutoPaste(on); });
        connect(&settings_, &AppSettings::autoPasteChanged, this, &SettingsGeneralTab::showPasting);
        showPasting();
    }

    // 7. Setup.
    {
        QGroupBox* box = section(T::setup, sections);
        auto* row = new QHBoxLayout;
        runSetup_ = new QPushButton(T::runSetupAgain);
        clearRecent_ = new QPushButton(T::clearRecent);
        row->addWidget(runSetup_);
        row->addWidget(clearRecent_);
        row->addStretch();
        column(box)->addLayout(row);
        connect(runSetup_, &QPushButton::clicked, this, [this] {
            if (hooks_.openSetup)
                hooks_.openSetup();
        });
        // At once, without asking.
        connect(clearRecent_, &QPushButton::clicked, this, [this] {
            if (hooks_.clearRecentDictations)
                hooks_.clearRecentDictations();
        });
    }

    // 8. About.
    {
        QGroupBox* box = section(T::about, sections);
        auto* row = new QFormLayout;
        auto* version = new QLabel(AppVersion::displayString());
        // Lets the user select and copy the version text.
        version->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addRow(T::version, version);
        column(box)->addLayout(row);
    }
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    sections->addStretch();
    // Scrolling the page over a picker scrolls on past it.
    WheelNeedsFocus::apply(page.scroll);
}

// Replaces both values before redrawing, so the list is never built from new inputs and an old
// default. Until the first call the picker is built from an empty input list.
void SettingsGeneralTab::setMicrophones(std::vector<MicrophoneInput> inputs, std::optional<QString> systemMicrophoneID)
{
    inputs_ = std::move(inputs);
    systemMicrophoneID_ = std::move(systemMicrophoneID);
    showMicrophones();
}

// Goes through showPasting because that is where the permission hooks are asked; the check box and
// texts are redrawn with it.
void SettingsGeneralTab::refreshPermissions()
{
    showPasting();
}

// A stored medium level is shown as the format item, since findData would give -1 for it and leave
// the picker blank. The setting itself is not changed, and the tooltip still describes the stored
// level, not the shown one.
void SettingsGeneralTab::showCleanup()
{
    const CleanupLevel level = settings_.cleanupLevel();
    const CleanupLevel shown = level == CleanupLevel::medium ? CleanupLevel::format : level;
    const QSignalBlocker block(cleanup_);
    cleanup_->setCurrentIndex(cleanup_->findData(static_cast<int>(shown)));
    cleanup_->setToolTip(CleanupLevelHelp::forLevel(level));
}

// Rebuilds the whole list from the inputs, the system default, the stored selection and the
// start-up times. The selection is passed in so that a stored device that is disconnected still
// gets an option.
void SettingsGeneralTab::showMicrophones()
{
    const auto options = M::microphoneOptions(inputs_, systemMicrophoneID_, settings_.microphoneSelection(),
        settings_.microphoneStartupHistory());
    // clear, addItem and setCurrentIndex all move the current index; the blocker hides these steps
    // from anything listening to the picker.
    const QSignalBlocker block(microphone_);
    microphone_->clear();
    for (const auto& option : options)
        microphone_->addItem(option.text, option.selection.storageString());
    // Selects by the shown choice, not the stored one. With a stored built-in choice and no
    // built-in input there is no such option, and searching for it would give -1 and an empty
    // picker; shownMicrophone gives the system default instead.
    microphone_->setCurrentIndex(microphone_->findData(M::shownMicrophone(inputs_, settings_.microphoneSelection()).storageString()));
    microphone_->setToolTip(M::microphoneHelp(inputs_));
    microphoneCaption_->setText(M::microphoneCaption(inputs_));
    microphoneStatus_->setText(M::microphoneStatusText(inputs_, settings_.microphoneSelection()));
}

// Redraws both pickers together, because the recording mode also decides the title and accessible
// name of the key picker.
void SettingsGeneralTab::showTalkKey()
{
    const RecordingMode mode = settings_.recordingMode();
    {
        const QSignalBlocker block(mode_);
        mode_->setCurrentIndex(mode_->findData(static_cast<int>(mode)));
    }
    toggleCaption_->setVisible(mode == RecordingMode::toggle);
    hotkeyTitle_->setText(M::hotkeyPickerTitle(mode));
    hotkey_->setAccessibleName(M::hotkeyPickerTitle(mode));
    const QSignalBlocker block(hotkey_);
    // The options depend on the stored key, so they are rebuilt each time. For example, after a
    // change from Fn to another key the new list no longer has Fn.
    hotkey_->clear();
    for (const auto& option : M::hotkeyOptions(settings_.hotkey()))
        hotkey_->addItem(option.text, static_cast<int>(option.key));
    hotkey_->setCurrentIndex(hotkey_->findData(static_cast<int>(settings_.hotkey())));
    // Only about the key the picker offers.
    fnCaption_->setVisible(settings_.hotkey() == HotkeyChoice::fn);
}

// Asks the permissions again on each call and shows either the warning or the caption, never both.
void SettingsGeneralTab::showPasting()
{
    const bool on = settings_.autoPaste();
    {
        const QSignalBlocker block(autoPaste_);
        autoPaste_->setChecked(on);
    }
    autoPaste_->setToolTip(M::autoPasteHelp(on));
    // Wraps a hook so that an empty one counts as granted. With pasting on, a postGranted that
    // answers false and an empty accessibilityGranted, the second check gives true and no warning
    // shows. The wrapper refers to the hook in hooks_ and does not copy it, which is enough for a
    // call that ends on the next statement.
    const auto granted = [](const std::function<bool()>& check) {
        return [&check] { return !check || check(); };
    };
    const bool warn = M::showsAutoPasteWarning(on, granted(hooks_.postGranted), granted(hooks_.accessibilityGranted));
    pasteWarning_->setVisible(warn);
    pasteCaption_->setVisible(!warn);
    pasteCaption_->setText(on ? SettingsTexts::pastedCaption : SettingsTexts::copiedCaption);
}

} // namespace sayloft
