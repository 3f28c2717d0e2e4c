#include "transfer/ui/server_preview_window.h"

namespace zora {

TemPrw* emPrw = nullptr;

TemPrw::TemPrw(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("emPrw"));
    setWindowTitle(QStringLiteral("Preview"));
}

} // namespace zora
