/*
 * Builds the card once, in its constructor: a titled group holding a description, the expected
 * duration, the start button and a hint. A click runs the action handed in by the owner; the card
 * keeps no test state of its own.
 */
#include "ui/accuracylab/AccuracyLabSettingsCard.h"

#include "ui/accuracylab/AccuracyLabViewParts.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sayloft {

using namespace AccuracyLabParts;

AccuracyLabSettingsCard::AccuracyLabSettingsCard(std::function<void()> startTest, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accuracyLabSettingsCard"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Test your dictation accuracy"));
    group->setObjectName(QStringLiteral("accuracySection"));
    auto* rows = new QVBoxLayout(group);
    rows->setSpacing(10);

    rows->addWidget(label(QStringLiteral("Read short phrases aloud and review your results."), TextStyle::body));
    // Three quarters of the normal text colour's opacity, worked out here once and shared by the
    // duration line and the closing hint.
    QColor muted = palette().color(QPalette::WindowText);
    muted.setAlphaF(0.75f);
    rows->addWidget(symbolLabel(QStringLiteral("clock"), QStringLiteral("About 4 minutes for the core test"), TextStyle::body,
        QFont::Normal, muted));
    QPushButton* start = button(QStringLiteral("startAccuracyTest"), QStringLiteral("Start accuracy test\u2026"),
        QStringLiteral("checkmark.seal.fill"), true);
    start->setMinimumHeight(34);
    // The action is moved into the connection, which ends with the card. An empty action makes the
    // click do nothing instead of throwing.
    connect(start, &QPushButton::clicked, this, [startTest = std::move(startTest)] {
        if (startTest)
            startTest();
    });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(start);
    buttonRow->addStretch();
    rows->addLayout(buttonRow);
    rows->addWidget(label(QStringLiteral("The guided test opens in its own window. Use its Record button to speak."),
        TextStyle::callout, QFont::Normal, muted));

    outer->addWidget(group);
    outer->addStretch();
}

} // namespace sayloft
