#pragma once
// The due reminders. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm27 : public QDialog {
public:
    explicit TForm27(QWidget* parent = nullptr);
};

extern TForm27* Form27;

} // namespace zora
