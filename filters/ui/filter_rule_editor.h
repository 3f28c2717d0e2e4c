#pragma once
// The filter rule editor. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm24 : public QDialog {
public:
    explicit TForm24(QWidget* parent = nullptr);
};

extern TForm24* Form24;

} // namespace zora
