#pragma once
// Small makers for the windows' named panes and timers: the names are
// what the language files and the window tests find them by.

#include <QTimer>
#include <QWidget>

namespace zora {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QWidget* Pane(const char* name, QWidget* parent) {
    return Named(new QWidget(parent), name);
}

inline QTimer* Timer(const char* name, int ms, QObject* parent) {
    auto* timer = Named(new QTimer(parent), name);
    timer->setInterval(ms);
    return timer;
}

} // namespace zora
