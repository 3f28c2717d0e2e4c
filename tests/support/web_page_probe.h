#pragma once
// Looks into the page of a web view from outside the page's own scripts
// (which never run in the program's views), and clicks into it as a mouse
// does. Header only: for the window tests that link the browser engine.

#include <string>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace zora::test {

// The value of a script run in the page's isolated world; the page's own
// scripts stay off.
inline QVariant EvalInPage(QWebEngineView& view, const QString& script) {
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return result;
}

inline int NaturalWidth(QWebEngineView& view, const char* id) {
    return EvalInPage(view,
                      QStringLiteral("document.getElementById('%1').naturalWidth").arg(QLatin1String(id)))
        .toInt();
}

inline QString ElementText(QWebEngineView& view, const char* id) {
    return EvalInPage(view,
                      QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id)))
        .toString();
}

// A left click of the mouse on the element, as a person makes it.
inline void ClickElement(QWebEngineView& view, const char* id) {
    const QVariantList box =
        EvalInPage(view, QStringLiteral("(function(){var e=document.getElementById('%1');e.scrollIntoView();"
                                        "var r=e.getBoundingClientRect();return [r.left + 3, r.top + 3];})()")
                             .arg(QLatin1String(id)))
            .toList();
    ASSERT_EQ(box.size(), 2) << id;
    QTest::qWait(50); // the scroll reaches the compositor
    QWidget* target = view.focusProxy();
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
}

// A picture of w x h pixels as PNG bytes.
inline std::string PngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace zora::test
