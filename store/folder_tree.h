#pragma once
// The folder tree of the main window (its TreeView1) as plain data: one node
// per folder of the folder settings plus the root "\", each captioned with
// the folder's name and counters and given an image by the folder's role.
// The window draws FolderTreeNodes and tells it what the user expanded,
// selected and scrolled to; everything here runs on the main thread, except
// PostFolderCaptionChange.
//
// A caption is the only place where a node keeps its name and counters:
// "Inbox (3/10)" (ShowFolderCounts on: new mails, live mails) or "Inbox (3)"
// (off: new mails). The counters are computed by a rebuild and adjusted by
// differences in between.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zora {

// Images of the window's folder image list.
namespace folder_image {
constexpr int Plain = 5, DeletedItems = 6, SelectedOpen = 7, ToSend = 8, SelectedDeleted = 8, Spam = 11,
              Sent = 13, Inbox = 14;
}

struct FolderNode {
    std::string Caption; // UTF-8
    int ImageIndex = folder_image::Plain;
    int SelectedIndex = folder_image::Plain;
    bool Expanded = false;
    FolderNode* Parent = nullptr;
    std::vector<std::unique_ptr<FolderNode>> Children;
};

// What the window does when the tree changes.
class FolderTreeObserver {
public:
    virtual ~FolderTreeObserver() = default;
    // Every node may have changed: draw the tree anew.
    virtual void TreeRebuilt() = 0;
    virtual void CaptionChanged(FolderNode& node) = 0;
};

class FolderTree {
public:
    // The top-level nodes; the first is the root.
    const std::vector<std::unique_ptr<FolderNode>>& TopNodes() const { return top_; }
    FolderNode* Root() const { return top_.empty() ? nullptr : top_.front().get(); }
    void Clear();
    FolderNode& AddTopNode(std::string caption);
    static FolderNode& AddChild(FolderNode& parent, std::string caption);

    // The state the window keeps in step: the selected node and the node at
    // the top of the visible area (none: nullptr).
    FolderNode* Selected = nullptr;
    FolderNode* TopItem = nullptr;

    FolderTreeObserver* Observer = nullptr;

private:
    std::vector<std::unique_ptr<FolderNode>> top_;
};

// The main window's folder tree.
extern FolderTree FolderTreeNodes;

// Builds the tree anew from the folder settings, the index and the unread
// list, keeping expanded nodes, the selection and the scroll position. Drops
// the unread marks that no live mail has (the mails are gone or removed).
// Takes MailHeadLock for the count; throws StoreError for a date line of the
// index that does not read, leaving the tree as it was.
void RebuildFolderTree();

// Adds delta to the new-mail counter (changeNew) and to the live-mail counter
// (changeTotal, only shown with ShowFolderCounts on) of the folder's node. An
// unknown folder or a caption of another form changes nothing. A counter
// never goes below 0.
void UpdateFolderCaption(const std::string& path, long delta, bool changeNew, bool changeTotal);

// UpdateFolderCaption for a worker thread: the change waits until the main
// thread applies it.
void PostFolderCaptionChange(const std::string& path, long delta, bool changeNew, bool changeTotal);
// Main thread: applies the posted changes in the order they were posted.
void ApplyPostedFolderCaptionChanges();
// The window's way to have ApplyPostedFolderCaptionChanges run on the main
// thread soon; called on the posting thread after each post. An empty
// function unsets it (the window does so before it goes).
void SetPostedCaptionWaker(std::function<void()> wake);

// The node of the folder: "\" is the root; otherwise the segments are
// followed from the root, each to the first child of that name (empty
// segments skipped). nullptr when there is none.
FolderNode* FindFolderNode(const std::string& path);
// The node's name and its ancestors' names joined by "\", the root left out;
// the root itself gives "\". No final "\".
std::string FolderPathOfNode(const FolderNode& node);
// The index among the parent's children of the last child with this name; -1
// when none.
long FindChildFolderNode(const FolderNode& parent, const std::string& name);
// The name in a caption: the text before the last "(" without the character
// in front of it, when the caption ends in ")" (empty when it holds no "(");
// any other caption as it is.
std::string StripFolderCounter(const std::string& caption);
// Whether the window shows the node in bold: BoldUnreadFolders is on and the
// node, or a node below it, has a new-mail counter other than 0.
bool FolderHasUnread(const FolderNode& node);

} // namespace zora
