#pragma once

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// Every test program's main(): TAMSEL_TEST_MAIN(TestClass) in place of QTEST_MAIN, and
// TAMSEL_TEST_GUILESS_MAIN(TestClass) in place of QTEST_GUILESS_MAIN. No test reads or writes
// the user's configuration: before the application exists, the standard locations are put in
// Qt's test mode and the settings of the user scope (the program's profile, the state Qt's file
// dialog keeps in QtProject.conf) in a folder of the process's own, removed when it ends. Test
// mode alone would still write them under ~/.qttest. The desktop's list of recently used files
// ($XDG_DATA_HOME/recently-used.xbel) goes into that folder too.
namespace TestMain {

inline void KeepSettingsAside()
{
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tamsel-test-settings-XXXXXX"));
    if (!folder.isValid()) {
        qCritical("no temporary folder for the settings: %s", qPrintable(folder.errorString()));
        std::exit(EXIT_FAILURE);
    }
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder.path());
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path() + QStringLiteral("/share")));
}

} // namespace TestMain

// QTest calls a test class's static initMain() before it makes the application.
#define TAMSEL_TEST_CLASS(TestObject)                                                              \
    struct TestObject##Main : TestObject                                                           \
    {                                                                                              \
        static void initMain() { TestMain::KeepSettingsAside(); }                                  \
    }

#define TAMSEL_TEST_MAIN(TestObject)                                                               \
    TAMSEL_TEST_CLASS(TestObject);                                                                 \
    QTEST_MAIN(TestObject##Main)

#define TAMSEL_TEST_GUILESS_MAIN(TestObject)                                                       \
    TAMSEL_TEST_CLASS(TestObject);                                                                 \
    QTEST_GUILESS_MAIN(TestObject##Main)
