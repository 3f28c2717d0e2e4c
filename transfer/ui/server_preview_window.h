#pragma once
// The server preview: the headers of the mails waiting on a server. So far a shell: its controls come with
// the window itself.

#include <QDialog>

namespace zora {

class TemPrw : public QDialog {
public:
    explicit TemPrw(QWidget* parent = nullptr);
};

extern TemPrw* emPrw;

} // namespace zora
