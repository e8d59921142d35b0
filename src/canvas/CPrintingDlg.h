#pragma once

#include <QDialog>

class QLabel;

// "正在打印": shown while a print job is produced, with the document, the printer, its port and
// the page;
// its "取消" button (or closing it) asks the job to stop. It holds the rest of the program's
// windows still while it is up, but does not block: the job goes on and looks at IsCancelled().
class CPrintingDlg : public QDialog
{
    Q_OBJECT

public:
    // An empty port is left out.
    CPrintingDlg(const QString& document, const QString& printer, const QString& port,
                 QWidget* parent);

    void SetPage(int page);
    bool IsCancelled() const { return m_bCancelled; }

    void reject() override;

private:
    QLabel* m_pPage;
    bool m_bCancelled = false;
};
