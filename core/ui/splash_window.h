#pragma once
// The splash window shown while the program starts: the picture
// "SplashScreen.jpg" of the program folder, stretched over the whole window,
// and a label that shows the text of the start-up step that runs. Without a
// picture the window has no size and nothing of it is seen.

#include <string>

#include <QLoggingCategory>
#include <QWidget>

class QLabel;

namespace zora {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QLabel* Image1; // the picture
    QLabel* Label1; // the step text

    // Loads the picture; a missing or unreadable file leaves the splash empty.
    void LoadPicture(const std::string& file);
    // Shows the splash at the picture's size and paints it at once; without
    // a picture it stays hidden.
    void ShowAndPaint();
};

// Null when no splash exists (it is released once the program has started).
extern TForm3* Form3;

// Puts the text into the splash label and paints it at once, when the splash
// exists and SplashStepsShown is set; otherwise does nothing. Each text shown
// is also logged under "zora.startup".
void ShowStartupStep(const std::string& text);

// What the start-up did: the step texts, and the failures it goes on after.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

} // namespace zora
