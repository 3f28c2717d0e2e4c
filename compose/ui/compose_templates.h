#pragma once
// The user templates ("Template.dat", TemplateList) in the compose windows:
// each window's template menu, and a template applied to the mail written.
// Main thread.

#include <string>

#include <QStringList>

namespace zora {

class TZEditor;
struct TTemplate;

// The window's template menu holds one entry a user template, in the
// list's order; the template button is there only when there is one.
void FillTemplateMenu(TZEditor& editor);

// What a template sets besides its text: its CC and BCC addresses added to
// those of the window ("; " between), its subject, attachments, account and
// pictures.
void ApplyTemplateFields(TZEditor& editor, const TTemplate& expanded);

// The folders of the template's pictures, for the page that shows them.
QStringList PictureFolders(const TTemplate& expanded);

} // namespace zora
