#pragma once

#include "app/CMainFrame.h"
#include "app/CTamselApp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Starts the application as main() does and waits until its main window is the active one.
inline void StartApp(std::unique_ptr<CTamselApp>& app,
                     const QStringList& arguments = {QStringLiteral("tamsel")})
{
    app = std::make_unique<CTamselApp>();
    QVERIFY(app->InitInstance(arguments));
    QVERIFY(QTest::qWaitForWindowActive(app->GetMainWnd()));
}

// Writes `bytes` to the file `name` in `dir` and gives its path.
inline QString WriteTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}
