#pragma once

#include "model/CIfsLibrary.h"

#include <QDialog>
#include <QImage>

#include <memory>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QTableWidget;

// The chooser of the IFS import for a library file: its entries with a small picture of each
// attractor, the chosen entry's comments and maps (the probability column shown; the picture of
// an entry that has one is drawn by it). Entries that cannot become pages (three-dimensional,
// unreadable) are listed greyed with the reason. Owned by the active window.
//
// The entries are listed at once; their pictures are drawn on a thread of their own as the
// entries come into view (those last scrolled to first), and stop when the dialog closes.
class CIfsLibraryDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPictureSide = 64;

    CIfsLibraryDlg(const CIfsLibrary& library, const QString& path, QWidget* owner = nullptr);
    ~CIfsLibraryDlg() override;

    // The entry chosen, -1 while none is.
    qsizetype ChosenEntry() const;

    QListWidget* EntryList() const { return m_pList; }
    QTableWidget* MapTable() const { return m_pMaps; }
    QLabel* CommentLabel() const { return m_pComment; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

    // The attractor of the pages of `rows`, drawn as a document draws them: by `probabilities`
    // (one for each row) when they are given, else by CIfsInfo's rule, every map the same
    // chance; from a fixed seed by CFittedRender into a side x side picture, its larger side
    // across 90 % of it: points in `pen` on white. Safe on any thread.
    static QImage Picture(const QList<CIfsLibrary::Coefficients>& rows, int side, QRgb pen,
                          const QList<double>& probabilities = {});

    void done(int result) override;

signals:
    // The picture of the entry in `row` has replaced its blank.
    void pictureShown(int row);

private:
    class CPictureWorker;
    class CPictureDelegate;

    void ShowEntry(int row);
    // Called as the list paints the entry in `row`: its picture is wanted.
    void WantPicture(int row);
    void RequestWantedPictures();
    void ShowPicture(int row, const QImage& picture);

    const CIfsLibrary& m_library;
    QListWidget* m_pList;
    QLabel* m_pComment;
    QTableWidget* m_pMaps;
    QDialogButtonBox* m_pButtons;
    // Per row: its picture asked for (or not wanted: an entry that cannot be imported).
    std::vector<bool> m_requested;
    // Rows painted since the last request, in the order they were painted.
    std::vector<int> m_wanted;
    bool m_bClosed = false;
    // Declared last, so joined first: its thread posts to this dialog until then.
    std::unique_ptr<CPictureWorker> m_pWorker;
};
