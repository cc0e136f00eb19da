#pragma once
// The talk keys as PC keyboards print and name them: the one place every window takes a
// key's name, its legend on the key cap and its symbol from. Constants and pure functions;
// any thread.
#include "services/common/HotkeyChoice.h"

#include <QString>

namespace sayloft::TalkKeyNames {

// What a key cap shows: its legend, and a small name under the legend when the legend is a
// symbol rather than a word.
struct Legend {
    QString glyph;
    QString name;
};

// The Super key carries the Windows logo on most PC keyboards; U+229E is its usual stand-in.
inline const QString superSymbol = QString::fromUtf8("\u229E");

inline const Legend alt { QStringLiteral("Alt"), {} };
inline const Legend super { superSymbol, QStringLiteral("Super") };
inline const Legend ctrl { QStringLiteral("Ctrl"), {} };
inline const Legend fnKey { QStringLiteral("Fn"), {} };

// The key as a sentence names it: "right Alt", "Fn".
inline QString name(HotkeyChoice key)
{
    switch (key) {
    case HotkeyChoice::rightAlt: return QStringLiteral("right Alt");
    case HotkeyChoice::rightSuper: return QStringLiteral("right Super");
    case HotkeyChoice::rightControl: return QStringLiteral("right Ctrl");
    case HotkeyChoice::fn: return QStringLiteral("Fn");
    }
    return {};
}

// The key in the test step's sentence; only the Super key, whose legend is a logo, shows its
// symbol.
inline QString label(HotkeyChoice key)
{
    switch (key) {
    case HotkeyChoice::rightAlt: return QStringLiteral("Right Alt key");
    case HotkeyChoice::rightSuper: return QStringLiteral("Right Super key ( ") + superSymbol + QStringLiteral(" )");
    case HotkeyChoice::rightControl: return QStringLiteral("Right Ctrl key");
    case HotkeyChoice::fn: return QStringLiteral("Fn key");
    }
    return {};
}

// The legend of the key itself.
inline const Legend& legend(HotkeyChoice key)
{
    switch (key) {
    case HotkeyChoice::rightAlt: return alt;
    case HotkeyChoice::rightSuper: return super;
    case HotkeyChoice::rightControl: return ctrl;
    case HotkeyChoice::fn: return fnKey;
    }
    return ctrl;
}

} // namespace sayloft::TalkKeyNames
