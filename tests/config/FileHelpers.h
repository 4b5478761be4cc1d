#pragma once

// Small helpers shared by the configuration tests: raw file bytes in and out.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text written with "\n" line ends, as it stands on disk (CR LF).
inline QByteArray Crlf(const char* text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

inline std::string Path(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

inline QStringList FilesIn(const QString& directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                     QDir::Name);
}
