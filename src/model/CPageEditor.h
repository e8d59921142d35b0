#pragma once

class CCopyPage;

// What a document asks of its page editor. The editor itself is a window of the dialogs layer;
// the document owns it through this interface, so the model knows no dialog.
class CPageEditor
{
public:
    virtual ~CPageEditor() = default;

    // Opens the editor, or refills its page list and brings it to the front when it is open.
    virtual void OpenEditor() = 0;
    // Takes a page's values; shows them when the editor is open.
    virtual void LoadFromPage(const CCopyPage& page) = 0;
    // The pages were put back as an undo step kept them: an open editor lists them anew and
    // takes the values of the current page, if there is one.
    virtual void ShowPages(const CCopyPage* head, const CCopyPage* current) = 0;
};
