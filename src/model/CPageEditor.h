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
};
