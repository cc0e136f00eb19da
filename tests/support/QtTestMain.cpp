// Test entry for executables whose code needs a Qt event loop.
#include "support/TempHome.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Nothing a test run writes (settings, the support log, caches) lands in the real home;
    // tests that need a fresh home of their own make one more TempHome.
    sayloft::testing::TempHome processHome;
    // Unit tests never need a display; the desktop rig sets DISPLAY itself.
    if (std::getenv("DISPLAY") == nullptr)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
