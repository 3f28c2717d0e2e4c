#pragma once
// The compose window. So far a shell: its controls come with the window itself.

#include <QWidget>

namespace zora {

class TZEditor : public QWidget {
public:
    explicit TZEditor(QWidget* parent = nullptr);
};

extern TZEditor* ZEditor;

} // namespace zora
