#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <utility>

// Another program (the built tamsel or a system tool) run to its end from a test.

struct ProgramRun
{
    // -1 with both outputs empty when the program did not finish in time or crashed.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

struct ProgramOptions
{
    // Empty: the test's current folder.
    QString workingDir;
    // As from a plain shell: no display of any kind, not even Qt's offscreen one.
    bool withoutDisplay = true;
    // Put before the PATH, for stand-in tools.
    QString pathFirst;
    // Set in the program's environment, name and value; an empty value sets nothing.
    QList<std::pair<QString, QString>> variables;
    // Runs in the new process just before the program starts.
    std::function<void()> inChild;
    int timeoutMs = 300000;

    ProgramOptions& In(const QString& dir)
    {
        workingDir = dir;
        return *this;
    }
    ProgramOptions& WithDisplay()
    {
        withoutDisplay = false;
        return *this;
    }
    ProgramOptions& PathFirst(const QString& dir)
    {
        pathFirst = dir;
        return *this;
    }
    ProgramOptions& Set(const QString& name, const QString& value)
    {
        if (!value.isEmpty())
            variables.append({name, value});
        return *this;
    }
    ProgramOptions& InChild(std::function<void()> f)
    {
        inChild = std::move(f);
        return *this;
    }
    ProgramOptions& Timeout(int ms)
    {
        timeoutMs = ms;
        return *this;
    }
};

// `program` where an ordinary user can start it too: the checkout may lie in a folder that only
// its owner may enter (one made by mktemp -d), so a test that runs the program as another user
// runs a copy of it in a folder open to everyone, made once a test process. The program itself
// when no copy can be made.
inline QString ProgramForEveryone(const QString& program)
{
    static QTemporaryDir folder;
    const QString copy = folder.filePath(QFileInfo(program).fileName());
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    if (!QFileInfo::exists(copy) &&
        (!folder.isValid() || !QFile::setPermissions(folder.path(), open) ||
         !QFile::copy(program, copy) || !QFile::setPermissions(copy, open)))
        return program;
    return copy;
}

// The folder under which the programs a test starts keep their configuration, caches and data
// (XDG_CONFIG_HOME and the like): one of the test process's own, so that the window's recent
// files or a font cache go nowhere near the user's home. Empty when none can be made.
inline QString ProgramHomeFolder()
{
    static QTemporaryDir folder;
    return folder.isValid() ? folder.path() : QString();
}

inline ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                             const ProgramOptions& options = {})
{
    QProcess process;
    if (options.inChild)
        process.setChildProcessModifier(options.inChild);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (options.withoutDisplay)
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
    if (const QString home = ProgramHomeFolder(); !home.isEmpty())
        for (const auto& [name, folder] :
             {std::pair("XDG_CONFIG_HOME", "/config"), std::pair("XDG_CACHE_HOME", "/cache"),
              std::pair("XDG_DATA_HOME", "/share"), std::pair("XDG_STATE_HOME", "/state")})
            environment.insert(QString::fromLatin1(name), home + QString::fromLatin1(folder));
    if (!options.pathFirst.isEmpty())
        environment.insert(QStringLiteral("PATH"),
                           options.pathFirst + u':' + environment.value(QStringLiteral("PATH")));
    for (const auto& [name, value] : options.variables)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(options.workingDir);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(options.timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
