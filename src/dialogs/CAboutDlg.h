#pragma once

#include <QDialog>

// The about box: the program's icon, its name with the version of the application
// (QCoreApplication::applicationVersion(), the one --version prints) and a notice line.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
