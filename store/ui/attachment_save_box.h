#pragma once
// The information box that tells the user an attachment could not be saved.

#include "store/stored_attachments.h"

class QWidget;

namespace zora {

// Main thread only; a save thread reports to its log instead.
class AttachmentSaveBox final : public AttachmentSaveReport {
public:
    explicit AttachmentSaveBox(QWidget* owner) : owner_(owner) {}
    // A box captioned InfoCaption, through the program's modal-window door.
    void CouldNotSave(const std::string& text) override;

private:
    QWidget* owner_;
};

} // namespace zora
