#include "compose/ui/compose_window.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace zora {

TZEditor* ZEditor = nullptr;

TZEditor::TZEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZEditor"));
    setWindowTitle(QStringLiteral("New mail"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ComboBox1);
    layout->addStretch();
}

} // namespace zora
