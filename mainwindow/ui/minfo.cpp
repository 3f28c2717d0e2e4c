/*
 * Builds the bare ticker widget, which gets only its object name.
 */
#include "mainwindow/ui/minfo.h"

namespace zora {

TMInfo* MInfo = nullptr;

TMInfo::TMInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MInfo"));
}

} // namespace zora
