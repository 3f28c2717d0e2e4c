#pragma once
// The account wizard, shown on a first start of a profile without accounts. So far a shell: its controls come
// with the window itself.

#include <QDialog>

namespace zora {

class TForm29 : public QDialog {
public:
    explicit TForm29(QWidget* parent = nullptr);
};

extern TForm29* Form29;

} // namespace zora
