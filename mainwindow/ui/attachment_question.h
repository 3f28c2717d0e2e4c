#pragma once
// The attachment question: save or open. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm13 : public QDialog {
public:
    explicit TForm13(QWidget* parent = nullptr);
};

extern TForm13* Form13;

} // namespace zora
