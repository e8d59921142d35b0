#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A temporary folder that is the process's current directory while it lives, so that the
// settings file "./conf.ini" of a test is its own. The previous directory comes back before the
// folder is removed.
class CTemporaryWorkingDir
{
public:
    CTemporaryWorkingDir() : m_strPrevious(QDir::currentPath())
    {
        m_bEntered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    }
    ~CTemporaryWorkingDir() { QDir::setCurrent(m_strPrevious); }
    CTemporaryWorkingDir(const CTemporaryWorkingDir&) = delete;
    CTemporaryWorkingDir& operator=(const CTemporaryWorkingDir&) = delete;

    bool isValid() const { return m_bEntered; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QString m_strPrevious;
    QTemporaryDir m_dir;
    bool m_bEntered = false;
};
