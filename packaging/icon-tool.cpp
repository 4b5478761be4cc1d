// Writes the program's icon, as the program draws it at run time, into a
// hicolor icon theme folder at the usual sizes:
//   vuro-icons <theme folder> <name>
#include "res/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vuro-icons <theme folder> <name>\n");
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !res::AppIconPixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "vuro-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
