#pragma once
// The send report: one box per running send. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm17 : public QDialog {
public:
    explicit TForm17(QWidget* parent = nullptr);
};

extern TForm17* Form17;

} // namespace zora
