/*
 * Passes an attachment's failure text, already worded by the caller, to an information box owned
 * by the given widget.
 */
#include "store/ui/attachment_save_box.h"

#include "core/language_texts.h"
#include "core/ui/modal_windows.h"

namespace zora {

void AttachmentSaveBox::CouldNotSave(const std::string& text) {
    Modal().Message(owner_, QString::fromStdString(InfoCaption), QString::fromStdString(text),
                    MessageKind::Information);
}

} // namespace zora
