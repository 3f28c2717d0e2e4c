#pragma once
// The message source window. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm23 : public QDialog {
public:
    explicit TForm23(QWidget* parent = nullptr);
};

extern TForm23* Form23;

} // namespace zora
