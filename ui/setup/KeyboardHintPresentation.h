#pragma once
// What the talk-key keyboard picture shows for each talk key: the caps drawn, which one is
// the talk key, the caption (with **bold** marks) and the plain text read by assistive tools.
// Pure functions: any thread.
#include "services/common/HotkeyChoice.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace sayloft {

struct KeyboardHintPresentation {
    struct Cap {
        bool arrows = false; // the arrow-key cluster
        QString glyph; // the legend printed on the key
        QString name; // a small name under a symbol legend; empty under a word
        bool operator==(const Cap&) const = default;
    };

    std::vector<Cap> caps;
    int highlighted = 0;
    QString sentence;
    QString accessibilityLabel;

    bool operator==(const KeyboardHintPresentation&) const = default;

    static KeyboardHintPresentation forKey(HotkeyChoice key);
    // The caption as rich text: the parts between double asterisks in bold, the rest escaped.
    static QString sentenceHtml(const QString& sentence);
};

} // namespace sayloft
