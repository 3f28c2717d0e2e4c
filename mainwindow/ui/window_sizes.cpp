// The main window's saved sizes, pane sizes and sort, and those of the
// compose and viewer windows.

#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/settings_store.h"
#include "mainwindow/list_expansion.h"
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

namespace {
// The splitter that divides the pane in that direction (the nearest one
// above it) and its child that holds the pane; nullptr for none.
std::pair<QSplitter*, QWidget*> DividingSplitter(QWidget* pane, Qt::Orientation orientation) {
    for (QWidget* child = pane; child->parentWidget() != nullptr; child = child->parentWidget())
        if (auto* splitter = qobject_cast<QSplitter*>(child->parentWidget());
            splitter != nullptr && splitter->orientation() == orientation)
            return {splitter, child};
    return {nullptr, nullptr};
}

// Gives the pane `extent` pixels across that splitter; its neighbour takes the rest.
void SetPaneExtent(QWidget* pane, Qt::Orientation orientation, int extent) {
    const auto [splitter, child] = DividingSplitter(pane, orientation);
    if (splitter == nullptr || extent <= 0) return;
    QList<int> sizes = splitter->sizes();
    const auto i = splitter->indexOf(child);
    if (i < 0 || sizes.size() != 2) return;
    const int total = sizes[0] + sizes[1];
    sizes[i] = extent;
    sizes[1 - i] = std::max(1, total - extent);
    splitter->setSizes(sizes);
}
} // namespace

void TForm1::ApplyPaneSizes() {
    // Sizes applied before a maximize would be stretched by it.
    if (!pendingPanes_ || !isVisible() || maximizePending_) return;
    const PaneSizes panes = *std::exchange(pendingPanes_, std::nullopt);
    SetPaneExtent(Panel10, Qt::Vertical, panes.listHeight);
    SetPaneExtent(TreeView1, Qt::Vertical, panes.treeHeight);
    SetPaneExtent(Panel3, Qt::Horizontal, panes.leftWidth);
    // The list's width only where a splitter of its own divides it: elsewhere
    // the folder column's width decides it.
    if (DividingSplitter(Panel10, Qt::Horizontal).first != DividingSplitter(Panel3, Qt::Horizontal).first)
        SetPaneExtent(Panel10, Qt::Horizontal, panes.listWidth);
}

void TForm1::ApplyWindowProperties(const WindowProperties& p, std::size_t lines) {
    namespace L = window_line;
    if (!isMaximized() && p.Sizes[L::Width] > 0 && p.Sizes[L::Height] > 0)
        resize(p.Sizes[L::Width], p.Sizes[L::Height]);
    const int listHeight = p.ListPanelHeight > 0 ? p.ListPanelHeight : p.Sizes[L::ListPanelHeight];
    if (listHeight > 0) SavedListPanelHeight = listHeight;
    pendingPanes_ =
        PaneSizes{listHeight, p.Sizes[L::TreeHeight], p.Sizes[L::LeftPanelWidth], p.ListPanelWidth};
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
    // A list grown over the preview keeps the height it had beside it.
    p.ListPanelHeight = ListExpandsInLayout(CurrentLayout) && TntPanel2->isHidden() ? SavedListPanelHeight
                                                                                    : Panel10->height();
    p.Maximized = isMaximized();
}

} // namespace zora
