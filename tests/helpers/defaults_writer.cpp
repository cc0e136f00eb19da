// Writes <count> integer keys "<prefix><i>" into a defaults file, one set at a time, so a
// test can run two of these at once against the same file.
#include "platform/SettingsFile.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: defaults_writer <file> <prefix> <count>\n");
        return 2;
    }
    sayloft::SettingsFile defaults(QString::fromLocal8Bit(argv[1]));
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i)
        defaults.setInteger(prefix + QString::number(i), i);
    return 0;
}
