// The main window's side of the new-mail ticker: showing and hiding it, and
// its marquee.

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ticker_marquee.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/ticker_window.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <QLabel>
#include <QTimer>

namespace zora {

namespace {

constexpr int kMarqueeTicks = 8; // a step on every ninth tick of Timer5
constexpr std::size_t kSenderEntry = 620;
constexpr int kDefaultCloseSeconds = 10;

// TickerCloseSeconds, a whole number of seconds, in milliseconds; the default
// for any other text. A time longer than a timer waits is as long as one can.
int CloseMilliseconds(const std::string& text) {
    constexpr long long kLongest = std::numeric_limits<int>::max() / 1000;
    long long seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds <= 0)
        seconds = kDefaultCloseSeconds;
    return static_cast<int>(std::min(seconds, kLongest)) * 1000;
}

} // namespace

void TForm1::ShowNewMailTicker() {
    if (MInfo == nullptr) return;
    const auto settings = CurrentSettings();
    TickerEntryIndex = 0;
    for (QLabel* label : {MInfo->Label4, MInfo->Label3}) {
        QFont font = label->font();
        font.setPointSize(settings->TickerFontSize);
        label->setFont(font);
    }
    MInfo->KeepInWorkArea();
    TickerCharPos = 1;
    Timer5->start();
    ShowMarqueeStep(); // the lines have their text before the window appears
    // the sender line takes the upper half, both lines 5 pixels in from the left
    MInfo->Label4->setFixedHeight(qRound(MInfo->height() / 2.0));
    for (QLabel* label : {MInfo->Label4, MInfo->Label3})
        label->setContentsMargins(5, 0, 5, 0);
    MInfo->show();
    Timer7->setInterval(CloseMilliseconds(settings->TickerCloseSeconds));
    if (settings->TickerAutoClose)
        Timer7->start();
    else
        Timer7->stop();
}

void TForm1::HideNewMailTicker() {
    const auto settings = CurrentSettings();
    if (settings->TickerAlwaysVisible) return;
    Timer5->stop();
    TickerEntryIndex = 0;
    if (MInfo != nullptr) MInfo->close();
    if (settings->SoundLoaded) MediaPlayer1.Stop();
}

void TForm1::ServeTicker(TMInfo& ticker) {
    ticker.Clicked = [this] { TickerClicked(); };
    ticker.Timer1Tick = [this] {
        if (CurrentSettings()->TickerAlwaysVisible && MInfo != nullptr && !MInfo->isVisible())
            ShowNewMailTicker();
    };
    ticker.SetMenu(PopupMenu4);
}

void TForm1::TickerClicked() {
    if (!CurrentSettings()->TickerAlwaysVisible) {
        HideNewMailTicker();
        return;
    }
    {
        LockGuard guard(TickerItemsLock);
        TickerItems.Clear();
    }
    if (MInfo == nullptr) return;
    MInfo->Label4->clear();
    MInfo->Label3->clear();
}

void TForm1::Timer5Timer() {
    if (++TickerTick <= kMarqueeTicks) return;
    TickerTick = 0;
    ShowMarqueeStep();
}

void TForm1::ShowMarqueeStep() {
    StringList entries;
    {
        // The savers append entries from their threads.
        LockGuard guard(TickerItemsLock);
        entries = TickerItems;
    }
    const MarqueeFrame frame = MarqueeStep(entries, LanguageTexts[kSenderEntry]);
    if (!frame.Shown) return;
    if (frame.StandStill) Timer5->stop();
    if (MInfo == nullptr) return;
    MInfo->Label4->setText(QString::fromStdString(frame.Sender));
    MInfo->Label3->setText(QString::fromStdString(frame.Moving));
}

void TForm1::Timer7Timer() {
    Timer7->stop();
    HideNewMailTicker();
}

} // namespace zora
