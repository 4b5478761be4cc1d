#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The resident memory of this process in KiB (VmRSS), or -1 where the
// system does not tell it.
inline long RssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
