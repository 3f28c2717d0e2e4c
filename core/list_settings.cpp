/*
 * Loads, edits and saves the five list settings of a profile. An edit works on a copy: WithEntry,
 * WithImported and WithoutEntries return a new sorted list, and SaveListSetting writes it to the
 * file and then publishes it in the SharedList that ListOf names. Loading goes the other way, from
 * the file's bytes through DecodeListFile, with the built-in list standing in for an absent file.
 * UserFolder has to be set before a load or save, as the paths are built from it. The questions
 * about senders and file names read the published lists and change nothing.
 */
#include "core/list_settings.h"

#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/file_names.h"
#include "core/text_file.h"
#include "core/unicode_case.h"

#include <algorithm>
#include <filesystem>

namespace zora {

// Before the first login the lists hold what a new profile starts with.
SharedList SpamWords{BuiltInList(ListSetting::SpamWords)};
SharedList BlackList;
SharedList DoNotZipExtensions{BuiltInList(ListSetting::DoNotZip)};

namespace {

// Spam words are handled as Unicode: this picks the file decoding and encoding, the lower-casing,
// and whether WithEntry looks for duplicates.
bool IsUnicode(ListSetting list) {
    return list == ListSetting::SpamWords;
}

bool IsExtensionList(ListSetting list) {
    return list == ListSetting::DoNotZip || list == ListSetting::Warn;
}

StringList Sorted(std::vector<std::string> lines) {
    StringList list(std::move(lines));
    list.SetSorted(true); // sorts what it holds
    return list;
}

// Cuts only the end: "a.b. ." gives "a.b", and a text of nothing but dots and blanks gives an
// empty view.
std::string_view WithoutTrailingDotsAndBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(". \t");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string Lowered(ListSetting list, std::string_view text) {
    return IsUnicode(list) ? UnicodeLowerCase(text) : AsciiLowerCase(text);
}

} // namespace

const char* ListFileName(ListSetting list) {
    switch (list) {
    case ListSetting::SpamWords:
        return "SpamWords.dat";
    case ListSetting::BlackList:
        return "SpamList.dat";
    case ListSetting::TrustedAddresses:
        return "MList.dat";
    case ListSetting::DoNotZip:
        return "DoNotZip.dat";
    case ListSetting::Warn:
        return "Warn.dat";
    }
    return "";
}

SharedList& ListOf(ListSetting list) {
    switch (list) {
    case ListSetting::SpamWords:
        return SpamWords;
    case ListSetting::BlackList:
        return BlackList;
    case ListSetting::TrustedAddresses:
        return TrustedAddresses;
    case ListSetting::DoNotZip:
        return DoNotZipExtensions;
    case ListSetting::Warn:
        break;
    }
    return WarnExtensions;
}

StringList BuiltInList(ListSetting list) {
    switch (list) {
    case ListSetting::SpamWords:
        return Sorted({"antidote",
                       "bank",
                       "blasen",
                       "calis",
                       "carbon",
                       "casino",
                       "cheap",
                       "cheep",
                       "chemist",
                       "cialis",
                       "company",
                       "corel",
                       "credit",
                       "dollar",
                       "drug",
                       "drugs",
                       "errection",
                       "errection",
                       "health",
                       "jackpot",
                       "jeckpot",
                       "just cents on the dollar",
                       "logo",
                       "Lowprice",
                       "mail delivery",
                       "million",
                       "mortage",
                       "muscle",
                       "news",
                       "nigeria",
                       "oem",
                       "\xC3\x96l",
                       "penis",
                       "pharmac",
                       "pharmacy",
                       "pill",
                       "pills",
                       "postbank",
                       "pussi",
                       "Pussies",
                       "pussy",
                       "rate",
                       "relax",
                       "rolex",
                       "saving your money",
                       "schwanz",
                       "sex",
                       "ship",
                       "smallcap",
                       "so hot you'll tell",
                       "sperm",
                       "stock",
                       "success",
                       "tits",
                       "vallium",
                       "valuim",
                       "viagra"});
    case ListSetting::DoNotZip:
        return Sorted({".arc", ".arj", ".cab", ".gz", ".jpeg", ".jpg", ".mp3", ".mp4", ".pdf", ".rar", ".tar",
                       ".taz", ".vfc", ".wma", ".wmv", ".zip"});
    case ListSetting::Warn:
        // ".bas" stands where the old list had ".bas.", which no name ever matched.
        return Sorted({".ade", ".adp", ".bas", ".bat", ".chm", ".cmd", ".com", ".cpl", ".crt",
                       ".exe", ".hlp", ".hta", ".inf", ".ins", ".isp", ".js",  ".jse", ".lnk",
                       ".mdb", ".mde", ".msc", ".msi", ".msp", ".mst", ".pcd", ".pif", ".reg",
                       ".scr", ".sct", ".shs", ".url", ".vbe", ".vbs", ".wsc", ".wsf", ".wsh"});
    // These two have no built-in entries, so a new profile starts with both empty.
    case ListSetting::BlackList:
    case ListSetting::TrustedAddresses:
        break;
    }
    return Sorted({});
}

StringList DecodeListFile(ListSetting list, std::string_view bytes) {
    std::vector<std::string> lines = IsUnicode(list) ? DecodeTextFileBytes(bytes).lines : SplitLines(bytes);
    // Only the warn list is lower-cased on load; the others keep the letter case of their file.
    if (list == ListSetting::Warn)
        for (std::string& line : lines)
            line = AsciiLowerCase(line);
    return Sorted(std::move(lines));
}

// Must stay the counterpart of DecodeListFile: UTF-16 LE for the spam words, the list's plain text
// for the rest.
std::string EncodeListFile(ListSetting list, const StringList& entries) {
    return IsUnicode(list) ? Utf16LeTextBytes(entries.Lines()) : entries.Text();
}

void LoadListSetting(ListSetting list) {
    const std::string path = UserFolder + ListFileName(list);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        ListOf(list) = DecodeListFile(list, ReadFileToString(path));
        return;
    }
    // A new profile starts from the built-in list, never from the one of a profile opened before.
    StringList builtIn = BuiltInList(list);
    // The save comes first, so if it throws, the list published before stays in force. The other
    // lists get no file until SaveListSetting writes one.
    if (IsExtensionList(list)) SafeSave(path, EncodeListFile(list, builtIn));
    ListOf(list) = std::move(builtIn);
}

// Walks the enum by value, so its values must run from 0 to kListSettingCount - 1 without a gap. A
// throw leaves the lists after that one as they were.
void LoadListSettings() {
    for (int i = 0; i < kListSettingCount; ++i)
        LoadListSetting(static_cast<ListSetting>(i));
}

void SaveListSetting(ListSetting list, StringList entries) {
    entries.SetSorted(true); // the list boxes show them sorted
    // Published only once the file holds it: a failed save leaves both as they were.
    SafeSave(UserFolder + ListFileName(list), EncodeListFile(list, entries));
    ListOf(list) = std::move(entries);
}

std::string TypedEntry(ListSetting list, std::string_view typed) {
    return Lowered(list, typed);
}

std::string ExtensionEntry(std::string_view answer) {
    if (answer.empty()) return {};
    std::string entry = AsciiLowerCase(answer);
    // "ZIP" becomes ".zip", and ".Zip" becomes ".zip" without a second dot.
    if (entry.front() != '.') entry.insert(0, 1, '.');
    return entry;
}

StringList WithEntry(ListSetting list, const StringList& entries, const std::string& entry) {
    StringList next = entries;
    next.SetSorted(true);
    if (entry.empty()) return next;
    // The compare is exact, so the entry has to arrive lower-cased, as TypedEntry and
    // ExtensionEntry return it.
    if (IsUnicode(list) || std::find(next.begin(), next.end(), entry) == next.end()) next.Add(entry);
    return next;
}

StringList WithImported(ListSetting list, const StringList& entries, std::string_view fileBytes) {
    StringList next = entries;
    next.SetSorted(true);
    const std::vector<std::string> lines =
        IsUnicode(list) ? DecodeTextFileBytes(fileBytes).lines : SplitLines(fileBytes);
    for (const std::string& line : lines)
        next.Add(Lowered(list, line));
    return next;
}

// Removes one occurrence for each element of remove: of a spam word held twice, one copy remains
// unless the word is named twice. Leaving the inner loop after Delete also avoids walking on with
// shifted indexes. Entries not found are passed over.
StringList WithoutEntries(const StringList& entries, const std::vector<std::string>& remove) {
    StringList next = entries;
    next.SetSorted(true);
    for (const std::string& entry : remove)
        for (std::size_t i = 0; i < next.Count(); ++i)
            if (next[i] == entry) {
                next.Delete(i);
                break;
            }
    return next;
}

bool AddTrustedAddress(std::string_view text) {
    return ChangeSenderList(ListSetting::TrustedAddresses, {std::string(text)}, true);
}

bool ChangeSenderList(ListSetting list, const std::vector<std::string>& senders, bool add) {
    const std::shared_ptr<const StringList> before = ListOf(list).Snapshot();
    StringList entries = *before;
    entries.SetSorted(true);
    for (const std::string& sender : senders) {
        const std::string address = TypedEntry(list, ExtractAddress(sender));
        if (address.empty()) continue;
        // Each sender works on the result of the one before, so two texts with the same address
        // add it to an address list only once.
        entries = add ? WithEntry(list, entries, address) : WithoutEntries(entries, {address});
    }
    // Adding an address already there or removing an absent one gives the same lines, and then no
    // file is written.
    if (entries.Lines() == before->Lines()) return false;
    SaveListSetting(list, std::move(entries));
    return true;
}

std::string WarnExtensionOf(std::string_view fileName) {
    // "Report.EXE. " loses the dot and the blank at its end, and its extension ".EXE" becomes
    // ".exe".
    return AsciiLowerCase(FileExtension(WithoutTrailingDotsAndBlanks(fileName)));
}

bool WarnsBeforeOpening(std::string_view fileName) {
    const std::string extension = WarnExtensionOf(fileName);
    // Without this return an entry of dots and blanks alone, which is empty once cut, would match
    // every name that has no extension.
    if (extension.empty()) return false;
    for (const std::string& entry : *WarnExtensions.Snapshot()) {
        std::string wanted = AsciiLowerCase(WithoutTrailingDotsAndBlanks(entry));
        // Imported entries can lack the dot: "exe" is compared as ".exe".
        if (!wanted.empty() && wanted.front() != '.') wanted.insert(0, 1, '.');
        if (wanted == extension) return true;
    }
    return false;
}

bool IsTrustedSender(std::string_view from) {
    const std::string address = ExtractAddress(from);
    // The empty check keeps a sender text without an address from being looked up at all, so an
    // empty line in the list cannot make it trusted.
    return !address.empty() && TrustedAddresses.IndexOf(address) >= 0;
}

} // namespace zora
