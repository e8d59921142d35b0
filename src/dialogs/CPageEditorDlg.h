#pragma once

#include "ui/CTemplateDialog.h"

class QListView;

// Control ids of the page editor's dialog template 310.
enum PageEditorControl
{
    IDC_MODIFY = 1, // the default button
    IDC_CANCEL = 2,
    IDC_INPUT = 1000, // a button without a command
    IDC_PAGE_LIST = 1001,
    IDC_TRANS_X = 1002,
    IDC_TRANS_Y = 1003,
    IDC_SCALE_X = 1004,
    IDC_SCALE_Y = 1005,
    IDC_ROT_Y = 1006,
    IDC_ROT_X = 1007,
    IDC_INERT_EDIT = 1008, // an edit that stays disabled
    IDC_A = 1009,
    IDC_C = 1010,
    IDC_B = 1011,
    IDC_D = 1012,
    IDC_E = 1013,
    IDC_F = 1014,
    IDC_NEW_PAGE = 1015,
    IDC_MODE_IFS = 1016,
    IDC_MODE_TRS = 1017,
    IDC_PROBABILITY = 1018, // taken in both modes
};

// The page editor's window, its controls laid out from dialog template 310. It only holds the
// controls; CTSCtrl gives them their meaning.
class CPageEditorDlg : public CTemplateDialog
{
    Q_OBJECT

public:
    explicit CPageEditorDlg(QWidget* owner);

    QListView* PageList() const;

    // Places the window so that its outer rectangle, the frame of the window manager included,
    // is `outer`; the client area gets what the frame leaves and cannot be resized.
    void SetOuterGeometry(const QRect& outer);

protected:
    bool event(QEvent* event) override;

private:
    void ApplyOuterGeometry();

    QRect m_rcOuter;
    QSize m_szFrame; // what the frame added around the client area when last placed
};
