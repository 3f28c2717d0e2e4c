#pragma once
// The search window. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm10 : public QDialog {
public:
    explicit TForm10(QWidget* parent = nullptr);
};

extern TForm10* Form10;

} // namespace zora
