#pragma once
// The log window. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm26 : public QDialog {
public:
    explicit TForm26(QWidget* parent = nullptr);
};

extern TForm26* Form26;

} // namespace zora
