#include "CPrintingDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CPrintingDlg::CPrintingDlg(const QString& document, const QString& printer, const QString& port,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_pPage(new QLabel(this)), m_pStatus(new QLabel(this))
{
    setWindowTitle(tr("正在打印"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    QStringList lines{tr("正在打印"), document, tr("在打印机 %1 上").arg(printer)};
    if (!port.isEmpty())
        lines << tr("端口：%1").arg(port);
    for (const QString& text : std::as_const(lines)) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    m_pPage->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pPage);
    m_pStatus->setAlignment(Qt::AlignCenter);
    m_pStatus->hide();
    layout->addWidget(m_pStatus);
    auto* cancel = new QPushButton(tr("取消"), this);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &CPrintingDlg::reject);
    layout->addWidget(cancel, 0, Qt::AlignCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CPrintingDlg::SetPage(int page)
{
    m_pPage->setText(tr("第 %1 页").arg(page));
}

void CPrintingDlg::SetStatus(const QString& status)
{
    m_pStatus->setText(status);
    m_pStatus->setVisible(!status.isEmpty());
}

void CPrintingDlg::reject()
{
    m_bCancelled = true;
    QDialog::reject();
}
