#pragma once
// The application's named colours, each with a light and a dark variant. The variant is
// picked each time a colour is asked for, so a switch of the desktop's appearance shows at
// the next paint without recreating anything. Main thread only (the variant follows the
// application's palette).
#include <QColor>
#include <QString>

namespace sayloft {

struct NamedColor {
    const char* name;
    double light[3]; // red, green, blue in 0...1
    double dark[3];

    QColor variant(bool darkAppearance) const;
    // The variant for the application's current palette.
    QColor resolve() const;
};

namespace NamedColors {

inline constexpr NamedColor updateReady { "Sayloft.UpdateReady", { 0.5, 0.27, 0.02 }, { 1.0, 0.7, 0.34 } };
inline constexpr NamedColor scoreStrong { "Sayloft.ScoreStrong", { 0.08, 0.39, 0.27 }, { 0.45, 0.82, 0.68 } };
inline constexpr NamedColor scoreNeedsWork { "Sayloft.ScoreNeedsWork", { 0.58, 0.08, 0.1 }, { 1.0, 0.5, 0.5 } };
// The accuracy test's middle band has no colour of its own.
inline constexpr const NamedColor& scoreWorthReviewing = updateReady;

// Whether the current appearance is dark: the window background of the application's
// palette is darker than its text.
bool isDarkAppearance();

} // namespace NamedColors

} // namespace sayloft
