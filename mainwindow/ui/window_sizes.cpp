// The main window's saved sizes, pane sizes and sort, and those of the
// compose and viewer windows.

#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/settings_store.h"
#include "core/ui/language_apply.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/main_window.h"
#include "store/ui/folder_tree_view.h"

#include <QListWidget>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>

namespace zora {

namespace {

// The windows whose size a pair of lines holds: width at the line, height after it.
struct SizedWindow {
    std::size_t line;
    const char* window;
};
constexpr SizedWindow kSizedWindows[] = {
    {5, "NFForm"},  {7, "Form2"},   {11, "Form4"},  {13, "Form5"},  {15, "Form6"},  {17, "Form7"},
    {19, "Form8"},  {21, "Form9"},  {23, "Form10"}, {25, "Form11"}, {27, "Form12"}, {29, "Form13"},
    {31, "Form14"}, {33, "Form15"}, {35, "Form17"}, {37, "Form18"}, {39, "Form19"}, {41, "Form20"},
    {43, "Form21"}, {45, "Form22"}, {47, "Form23"}, {49, "Form24"}, {51, "Form25"}, {53, "Form27"},
    {55, "Form28"}, {57, "Form29"}, {59, "Form30"}, {61, "emPrw"},
};

} // namespace

void TForm1::LoadWindowSizes() {
    ApplyWindowProperties(CurrentWindowProperties, LoadWindowProperties(CurrentWindowProperties));
}

void TForm1::ApplyPaneSizes() {
    // Sizes applied before a maximize would be stretched by it.
    if (!pendingPanes_ || !isVisible() || maximizePending_) return;
    const PaneSizes panes = *std::exchange(pendingPanes_, std::nullopt);
    const auto split = [](QSplitter* splitter, int first) {
        const QList<int> sizes = splitter->sizes();
        if (first <= 0 || sizes.size() < 2) return;
        splitter->setSizes({first, std::max(1, sizes[0] + sizes[1] - first)});
    };
    split(Splitter2, panes.listHeight);
    split(Splitter4, panes.treeHeight);
    split(Splitter1, panes.leftWidth);
}

void TForm1::ApplyWindowProperties(const WindowProperties& p, std::size_t lines) {
    namespace L = window_line;
    if (!isMaximized() && p.Sizes[L::Width] > 0 && p.Sizes[L::Height] > 0)
        resize(p.Sizes[L::Width], p.Sizes[L::Height]);
    pendingPanes_ = PaneSizes{p.ListPanelHeight > 0 ? p.ListPanelHeight : p.Sizes[L::ListPanelHeight],
                              p.Sizes[L::TreeHeight], p.Sizes[L::LeftPanelWidth]};
    if (p.Maximized && !isMaximized()) {
        maximizePending_ = true;
        sizeBeforeMaximize_ = size();
        if (isVisible()) paneSizesWait_->start();
    }
    ApplyPaneSizes();
    if (!p.CurrentFolder.empty()) ChangeSettings([&](Settings& s) { s.CurrentFolder = p.CurrentFolder; });
    // A file cut short leaves the sort as the settings made it.
    if (lines > window_line::SortToggle) SortToggle = p.SortToggle;
    if (lines > window_line::SortColumn && p.SortColumn >= 0 && p.SortColumn < list_column::Count)
        SortColumn = p.SortColumn;
    if (p.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    const auto sized = [&](std::size_t line) { return p.Sizes[line] > 0 && p.Sizes[line + 1] > 0; };
    for (const SizedWindow& w : kSizedWindows)
        if (QWidget* window = FindWindow(w.window); window != nullptr && sized(w.line))
            window->resize(p.Sizes[w.line], p.Sizes[w.line + 1]);
    if (sized(L::ViewerSize) && ZViewer != nullptr)
        ZViewer->resize(p.Sizes[L::ViewerSize], p.Sizes[L::ViewerSize + 1]);
    if (sized(L::EditorSize)) {
        EditorWidth = p.Sizes[L::EditorSize];
        EditorHeight = p.Sizes[L::EditorSize + 1];
        if (ZEditor != nullptr) ZEditor->resize(EditorWidth, EditorHeight);
    }
}

namespace {
// The size the window has when neither maximized nor minimized.
QSize NormalSize(const QWidget& w) {
    return w.isMaximized() || w.isMinimized() ? w.normalGeometry().size() : w.size();
}

// The first open window of the slots, else the window created at start.
template <typename W>
const QWidget* SizeSource(const std::vector<QPointer<W>>& windows, const W* atStart) {
    for (const QPointer<W>& w : windows)
        if (w != nullptr && w->isVisible()) return w;
    return atStart;
}
} // namespace

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (maximizePending_ && isMaximized() && event->size() != sizeBeforeMaximize_) {
        maximizePending_ = false;
        paneSizesWait_->stop();
        ApplyPaneSizes();
    }
}

// No maximized size came (no window manager, or the screen is the normal size).
void TForm1::PaneSizesWaitEnded() {
    maximizePending_ = false;
    ApplyPaneSizes();
}

void TForm1::StoreWindowProperties(WindowProperties& p) const {
    namespace L = window_line;
    const QSize client = NormalSize(*this);
    p.Sizes[L::Width] = client.width();
    p.Sizes[L::Height] = client.height();
    const auto keep = [&](std::size_t line, const QWidget* w) {
        if (w == nullptr) return;
        const QSize size = NormalSize(*w);
        p.Sizes[line] = size.width();
        p.Sizes[line + 1] = size.height();
    };
    for (const SizedWindow& w : kSizedWindows)
        keep(w.line, FindWindow(w.window));
    keep(L::ViewerSize, SizeSource(ViewerWindows, ZViewer));
    keep(L::EditorSize, SizeSource(EditorWindows, ZEditor));
    p.Sizes[L::ListPanelHeight] = Panel10->height();
    p.Sizes[L::TreeHeight] = TreeView1->height();
    p.Sizes[L::ContactListHeight] = ListBox1->height();
    p.Sizes[L::LeftPanelWidth] = Panel3->width();
    p.CurrentFolder = CurrentSettings()->CurrentFolder;
    p.SortToggle = SortToggle;
    p.SortColumn = SortColumn;
    p.ListPanelWidth = Panel10->width();
    p.ListPanelHeight = Panel10->height();
    p.Maximized = isMaximized();
}

} // namespace zora
