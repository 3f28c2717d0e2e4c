#pragma once
// The news-feed window. So far a shell: its controls come with the window itself.

#include <QWidget>

namespace zora {

class TNFForm : public QWidget {
public:
    explicit TNFForm(QWidget* parent = nullptr);
};

extern TNFForm* NFForm;

} // namespace zora
