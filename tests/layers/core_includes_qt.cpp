// The core reaching for Qt.
#include <QString>

int CoreProbe()
{
    return int(QString().size());
}
