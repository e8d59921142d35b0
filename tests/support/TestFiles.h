#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Whole files as bytes, for fixtures and for comparing what a command wrote.

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "<missing>" when the file cannot be read, which no test writes.
inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes `bytes` to the file `name` in `dir` and gives its path.
inline QString WriteTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    WriteBytes(path, bytes);
    return path;
}

// The IFS library that ships with the program (the classic collection), in the source tree.
inline QString ClassicCollection()
{
    return QStringLiteral(TAMSEL_SOURCE_DIR "/resources/ifs/classic.ifs");
}

// Three half-size copies as an IFS text file: the attractor fills the triangle over x, y in
// [0, 1].
inline const QByteArray kSierpinskiIfs =
    "0.500000,0.000000,0.000000,0.500000,0.000000,0.000000;\r\n"
    "0.500000,0.000000,0.000000,0.500000,0.500000,0.000000;\r\n"
    "0.500000,0.000000,0.000000,0.500000,0.250000,0.500000;\r\n";

// The conf.ini a document writes with the default settings, in the order of its keys.
inline const QByteArray kDefaultConfIni = "DiSe:255,228,225\r\n"
                                          "ZhiSe:255,228,225\r\n"
                                          "HuaBi:66,250,88\r\n"
                                          "Kuan:600\r\n"
                                          "Gao:600\r\n"
                                          "Shang:50\r\n"
                                          "Xia:50\r\n"
                                          "Zuo:50\r\n"
                                          "You:50\r\n"
                                          "FangSuo:1\r\n"
                                          "MiDu:1\r\n"
                                          "TuPianFangSuo:1\r\n";

// The default conf.ini with the lines of the keys in `changed` ("Key:value") replaced.
inline QByteArray ConfIniWith(const QStringList& changed)
{
    QStringList lines = QString::fromLatin1(kDefaultConfIni).split(QStringLiteral("\r\n"));
    for (const QString& line : changed) {
        const QString key = line.section(u':', 0, 0) + u':';
        for (QString& defaultLine : lines)
            if (defaultLine.startsWith(key))
                defaultLine = line;
    }
    return lines.join(QStringLiteral("\r\n")).toLatin1();
}
