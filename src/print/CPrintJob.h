#pragma once

#include <QImage>
#include <QString>

#include <functional>

struct CPrintInfo;
class QWidget;

// One print command carried through: the printer (the print dialog, or the program's printer
// without one), the range, the progress dialog, the page and the job's end.
class CPrintJob
{
public:
    enum class Result
    {
        Printed,    // the job was handed to the print system
        NotPrinted, // cancelled, or a range without page 1
        Failed,     // the job could not start; the user has been told
    };

    // Chooses the printer of `info`: the print dialog, or the program's printer for a direct
    // print or a preview; the printer a print dialog chose stays the program's printer. False
    // when the dialog was cancelled or there is no printer; where the program's printer is
    // missing, a preview or a print dialog first tells the user why.
    static bool DoPreparePrinting(CPrintInfo& info, QWidget* owner);
    // What a print puts on its one page: the document's title, which names the job, and the
    // canvas, composed when the job gets to it (a null image leaves the page empty). The page
    // shows the canvas at the top-left corner of the printable area, or of the margins the user
    // chose, one pixel on one dot.
    struct Page
    {
        QString strTitle;
        std::function<QImage()> compose;
    };
    // Prints `page` with `owner` (the window of the command) owning the dialogs and messages.
    static Result Print(const Page& page, CPrintInfo& info, QWidget* owner);
};
