#pragma once
// The settings window's Accuracy card: what the self-test is, how long it takes, and the button
// that opens the Accuracy Lab (through the action it is given). Main thread only.
#include <QWidget>

#include <functional>

namespace sayloft {

class AccuracyLabSettingsCard : public QWidget {
public:
    explicit AccuracyLabSettingsCard(std::function<void()> startTest, QWidget* parent = nullptr);
};

} // namespace sayloft
