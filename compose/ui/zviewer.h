#pragma once
// The viewer window of a stored mail or a mail file. So far a shell: its controls come with the window
// itself.

#include <QWidget>

namespace zora {

class TZViewer : public QWidget {
public:
    explicit TZViewer(QWidget* parent = nullptr);
};

extern TZViewer* ZViewer;

} // namespace zora
