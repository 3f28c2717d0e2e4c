/*
 * Builds the folder tree from the folder settings and the mail counts, and keeps its captions
 * current between rebuilds. A rebuild destroys the old nodes, so whatever must outlive it is
 * carried as a path: FolderPathOfNode derives the path from captions and FindFolderNode resolves
 * it again. Smaller changes parse a caption, shift its counters and write it back. Worker threads
 * queue such changes under PostedChangesLock and the main thread drains the queue; the nodes
 * themselves have no lock.
 */
#include "store/folder_tree.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "store/account_folders.h"
#include "store/folder_counters.h"
#include "store/folder_paths.h"
#include "store/folder_settings.h"
#include "store/index_lines.h"
#include "store/unread_list.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <unordered_map>

namespace zora {

FolderTree FolderTreeNodes;

namespace {

// The arguments of one UpdateFolderCaption call. It names the folder by path, not by node, because
// a rebuild between posting and applying would leave a node pointer dangling.
struct CaptionChange {
    std::string Path;
    long Delta;
    bool ChangeNew;
    bool ChangeTotal;
};

// Guards the posted changes only; nothing is taken while it is held.
NamedLock PostedChangesLock{"PostedFolderCaptionChanges", 0, LockKind::Leaf};
std::deque<CaptionChange> PostedChanges;
std::function<void()> PostedChangesWaker;

// The blank before "(" is part of the format: StripFolderCounter cuts it off together with the
// counter.
std::string Caption(const std::string& name, const FolderCounts& counts, bool twoCounters) {
    return name + " (" + std::to_string(counts.New) +
           (twoCounters ? "/" + std::to_string(counts.Total) : "") + ")";
}

// The image by the folder's role. The root is asked as "\" where the test
// is by path, and as "\\" where it asks for an account's folder.
int FolderImage(const std::string& path, bool root) {
    const std::string accountPath = root ? "\\\\" : path;
    // The first matching role wins, so a folder that is both a spam and an inbox folder gets the
    // spam image.
    if (IsDeletedItemsFolder(path)) return folder_image::DeletedItems;
    if (AccountFolderIs(AccountFolders.IsAccountSpamFolder, accountPath)) return folder_image::Spam;
    // The root is looked up in SendFolderPairs by its exact text; the lambda releases the lock
    // before the remaining tests run.
    if (root ? [&] {
            LockGuard lock(SendFolderPairsLock);
            return std::find(SendFolderPairs.begin(), SendFolderPairs.end(), path) != SendFolderPairs.end();
        }()
             : IsToSendFolder(path))
        return folder_image::ToSend;
    if (AccountFolderIs(AccountFolders.IsAccountInboxFolder, accountPath)) return folder_image::Inbox;
    if (AccountFolderIs(AccountFolders.IsAccountSentFolder, accountPath)) return folder_image::Sent;
    return folder_image::Plain;
}

void SetImage(FolderNode& node, int image) {
    node.ImageIndex = node.SelectedIndex = image;
}

// Visits a node before its children, so parents come first and siblings keep their order.
template <typename Visit>
void ForEachNode(const std::vector<std::unique_ptr<FolderNode>>& nodes, Visit&& visit) {
    for (const auto& node : nodes) {
        visit(*node);
        ForEachNode(node->Children, visit);
    }
}

// Splits "name (n/m)" or "name (n)"; false for any other form.
bool ParseCaption(const std::string& caption, bool twoCounters, std::string& name, long& n, long& m) {
    // The last "(" is taken because a name may hold one itself: "Work (old) (3/10)" yields the
    // counters "3/10".
    const std::size_t open = caption.rfind('(');
    if (open == std::string::npos || caption.empty() || caption.back() != ')') return false;
    const std::string counters = caption.substr(open + 1, caption.size() - open - 2);
    const std::size_t slash = counters.find('/');
    // A caption whose form does not fit the current ShowFolderCounts setting is rejected, not
    // converted; a rebuild writes it in the new form.
    if ((slash != std::string::npos) != twoCounters) return false;
    std::int64_t first = 0, second = 0;
    if (!TryParseIndexNumber(counters.substr(0, slash), first)) return false;
    if (twoCounters && !TryParseIndexNumber(counters.substr(slash + 1), second)) return false;
    name = StripFolderCounter(caption);
    n = static_cast<long>(first);
    m = static_cast<long>(second);
    return true;
}

} // namespace

void FolderTree::Clear() {
    // Both pointers refer to nodes owned by top_, so they are reset before those nodes are
    // destroyed. Observer is kept.
    Selected = TopItem = nullptr;
    top_.clear();
}

FolderNode& FolderTree::AddTopNode(std::string caption) {
    // The reference stays valid when the vector grows, since only the owning pointers move, not
    // the nodes.
    auto& node = *top_.emplace_back(std::make_unique<FolderNode>());
    node.Caption = std::move(caption);
    return node;
}

FolderNode& FolderTree::AddChild(FolderNode& parent, std::string caption) {
    auto& node = *parent.Children.emplace_back(std::make_unique<FolderNode>());
    node.Caption = std::move(caption);
    node.Parent = &parent;
    return node;
}

void RebuildFolderTree() {
    FolderTree& tree = FolderTreeNodes;
    const bool twoCounters = CurrentSettings()->ShowFolderCounts;

    // The old state is noted as paths now, because Clear below destroys the nodes it is read from.
    std::set<std::string> expanded;
    ForEachNode(tree.TopNodes(), [&](const FolderNode& node) {
        if (node.Expanded) expanded.insert(FolderPathOfNode(node));
    });
    const std::string topPath = tree.TopItem ? FolderPathOfNode(*tree.TopItem) : "";
    const std::string selectedPath = tree.Selected ? FolderPathOfNode(*tree.Selected) : "";

    StringList folders;
    FolderCountResult counted;
    {
        LockGuard lock(MailHeadLock);
        // The marks are copied under UnreadLock, which is released again before GetFolderList
        // takes it for itself.
        const UnreadMarks unread = [] {
            LockGuard unreadLock(UnreadLock);
            return UnreadMarks(UnreadList);
        }();
        GetFolderList(folders);
        if (std::find(folders.begin(), folders.end(), RootFolderPath) == folders.end())
            folders.Insert(0, std::string(RootFolderPath));
        counted = CountFolderMails(unread);
    }

    if (!counted.StaleUnread.Empty()) RemoveUnreadMarks(counted.StaleUnread);

    const auto countsOf = [&](const std::string& path) {
        const auto it = counted.Folders.find(path);
        return it == counted.Folders.end() ? FolderCounts{} : it->second;
    };

    // Clearing waits until the count has succeeded; a throw in the count thus leaves the old nodes
    // in place.
    tree.Clear();
    FolderNode& root = tree.AddTopNode(Caption(std::string(RootFolderPath), countsOf("\\"), twoCounters));
    SetImage(root, FolderImage(std::string(RootFolderPath), true));

    std::unordered_map<std::string, int> images; // by path: each folder's role is asked once
    // Walks each path down from the root and adds the nodes that are absent. "A\B\" reaches "A\"
    // and then "A\B\", so A gets a node even when it has no settings of its own.
    for (const std::string& path : folders) {
        FolderNode* node = &root;
        std::string reached;
        for (const std::string_view segment : FolderSegments(path)) {
            if (segment.empty()) continue;
            const std::string name(segment);
            reached += name + "\\";
            const long child = FindChildFolderNode(*node, name);
            node = child >= 0 ? node->Children[static_cast<std::size_t>(child)].get()
                              : &FolderTree::AddChild(*node, name);
            auto image = images.find(reached);
            if (image == images.end()) image = images.emplace(reached, FolderImage(reached, false)).first;
            SetImage(*node, image->second);
            // Must follow before the next lookup: a bare name "Work (old)" would be stripped to
            // "Work", while "Work (old) (0/2)" strips to the full name.
            node->Caption = Caption(name, countsOf(reached), twoCounters);
        }
    }

    ForEachNode(tree.TopNodes(), [&](FolderNode& node) {
        const std::string path = FolderPathOfNode(node);
        if (expanded.count(path)) node.Expanded = true;
        // Of several nodes with the same path, the first one visited becomes the selection. If the
        // folder is gone, nothing is selected.
        if (!selectedPath.empty() && path == selectedPath && !tree.Selected) tree.Selected = &node;
    });
    if (tree.Selected)
        tree.Selected->ImageIndex = StripFolderCounter(tree.Selected->Caption) == "Deleted"
                                        ? folder_image::SelectedDeleted
                                        : folder_image::SelectedOpen;
    // FolderPathOfNode gives no final "\", so it is added for the lookup. A folder that is gone
    // leaves TopItem null.
    if (!topPath.empty()) tree.TopItem = FindFolderNode(topPath + "\\");
    if (tree.Observer) tree.Observer->TreeRebuilt();
}

void UpdateFolderCaption(const std::string& path, long delta, bool changeNew, bool changeTotal) {
    FolderNode* node = FindFolderNode(path);
    if (!node) return;
    const bool twoCounters = CurrentSettings()->ShowFolderCounts;
    // With one counter the caption shows new mails alone, so a change of the total has nothing to
    // update.
    if (!twoCounters && !changeNew) return;
    std::string name;
    long n = 0, m = 0;
    if (!ParseCaption(node->Caption, twoCounters, name, n, m)) return;
    // Clamped, since a difference may exceed what the caption shows: "Inbox (1/10)" with delta -3
    // on the new mails becomes "Inbox (0/10)".
    if (changeNew) n = std::max(0L, n + delta);
    if (changeTotal) m = std::max(0L, m + delta);
    node->Caption = Caption(name, {n, m}, twoCounters);
    if (FolderTreeNodes.Observer) FolderTreeNodes.Observer->CaptionChanged(*node);
}

// Touches the queue but no node, which is what lets a worker thread call it.
void PostFolderCaptionChange(const std::string& path, long delta, bool changeNew, bool changeTotal) {
    LockGuard lock(PostedChangesLock);
    PostedChanges.push_back({path, delta, changeNew, changeTotal});
    // Under the lock, so the window cannot go while it is woken.
    if (PostedChangesWaker) PostedChangesWaker();
}

// Takes the lock under which the waker is called, so once this returns the previous waker is no
// longer running and will not be called again.
void SetPostedCaptionWaker(std::function<void()> wake) {
    LockGuard lock(PostedChangesLock);
    PostedChangesWaker = std::move(wake);
}

void ApplyPostedFolderCaptionChanges() {
    std::deque<CaptionChange> changes;
    {
        LockGuard lock(PostedChangesLock);
        // Swapping empties the queue in one step, so captions and the observer are handled without
        // the lock. A change posted meanwhile waits for the next call.
        changes.swap(PostedChanges);
    }
    for (const CaptionChange& c : changes)
        UpdateFolderCaption(c.Path, c.Delta, c.ChangeNew, c.ChangeTotal);
}

FolderNode* FindFolderNode(const std::string& path) {
    FolderNode* node = FolderTreeNodes.Root();
    if (path == RootFolderPath || !node) return node;
    for (const std::string_view segment : FolderSegments(path)) {
        if (segment.empty()) continue;
        const auto& children = node->Children;
        const auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) {
            // Compares the name exactly, including case, after removing the counter.
            return StripFolderCounter(c->Caption) == segment;
        });
        if (it == children.end()) return nullptr;
        node = it->get();
    }
    return node;
}

std::string FolderPathOfNode(const FolderNode& node) {
    std::string path = StripFolderCounter(node.Caption);
    for (const FolderNode* up = node.Parent; up; up = up->Parent) {
        const std::string name = StripFolderCounter(up->Caption);
        // The root's name is left out of its descendants' paths: Inbox below Work gives
        // "Work\Inbox", not a path that starts with the root.
        if (name != RootFolderPath) path = name + "\\" + path;
    }
    return path;
}

long FindChildFolderNode(const FolderNode& parent, const std::string& name) {
    // Searches from the end; testing before the decrement keeps the unsigned index from wrapping,
    // also when there are no children.
    for (std::size_t i = parent.Children.size(); i-- > 0;)
        if (StripFolderCounter(parent.Children[i]->Caption) == name) return static_cast<long>(i);
    return -1;
}

std::string StripFolderCounter(const std::string& caption) {
    if (caption.empty() || caption.back() != ')') return caption;
    const std::size_t open = caption.rfind('(');
    // With "(" at position 0, open - 1 would wrap around and return the whole caption, so this
    // case is answered here.
    if (open == std::string::npos || open == 0) return "";
    // In "Inbox (3/10)" the "(" is at 6, so the first 5 characters, "Inbox", remain.
    return caption.substr(0, open - 1);
}

bool FolderHasUnread(const FolderNode& node) {
    if (!CurrentSettings()->BoldUnreadFolders) return false;
    const std::function<bool(const FolderNode&)> hasUnread = [&](const FolderNode& n) {
        if (n.Caption == RootFolderPath) return false;
        // Reads the counter from the caption text. The "(" directly before the 0 matters: "Inbox
        // (10/20)" holds neither pattern and counts as unread.
        if (n.Caption.find("(0/") == std::string::npos && n.Caption.find("(0)") == std::string::npos)
            return true;
        return std::any_of(n.Children.begin(), n.Children.end(),
                           [&](const auto& c) { return hasUnread(*c); });
    };
    return hasUnread(node);
}

} // namespace zora
