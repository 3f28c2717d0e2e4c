#pragma once
// The document-properties dialog of the compose window. So far a shell: its controls come with the window
// itself.

#include <QDialog>

namespace zora {

class TForm25 : public QDialog {
public:
    explicit TForm25(QWidget* parent = nullptr);
};

extern TForm25* Form25;

} // namespace zora
