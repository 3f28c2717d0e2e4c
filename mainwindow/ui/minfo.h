#pragma once
// The new-mail ticker. So far a shell: its controls come with the window itself.

#include <QWidget>

namespace zora {

class TMInfo : public QWidget {
public:
    explicit TMInfo(QWidget* parent = nullptr);
};

extern TMInfo* MInfo;

} // namespace zora
