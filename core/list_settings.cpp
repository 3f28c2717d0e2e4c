#include "core/list_settings.h"

#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/file_names.h"
#include "core/text_file.h"

#include <filesystem>

namespace zora {

// ".bas" stands where the old list had ".bas.", which no name ever matched.
const std::vector<std::string> BuiltInWarnExtensions = {
    ".ade", ".adp", ".bas", ".bat", ".chm", ".cmd", ".com", ".cpl", ".crt", ".exe", ".hlp", ".hta",
    ".inf", ".ins", ".isp", ".js",  ".jse", ".lnk", ".mdb", ".mde", ".msc", ".msi", ".msp", ".mst",
    ".pcd", ".pif", ".reg", ".scr", ".sct", ".shs", ".url", ".vbe", ".vbs", ".wsc", ".wsf", ".wsh"};

// "errection" stands twice as it always did; the sorted list keeps both.
// clang-format off
const std::vector<std::string> BuiltInSpamWords = {
    "antidote", "bank", "blasen", "calis", "carbon", "casino", "cheap", "cheep", "chemist", "cialis",
    "company", "corel", "credit", "dollar", "drug", "drugs", "errection", "errection", "health", "jackpot",
    "jeckpot", "just cents on the dollar", "logo", "Lowprice", "mail delivery", "million", "mortage",
    "muscle", "news", "nigeria", "oem", "\xC3\x96l", "penis", "pharmac", "pharmacy", "pill", "pills",
    "postbank", "pussi", "Pussies", "pussy", "rate", "relax", "rolex", "saving your money", "schwanz", "sex",
    "ship", "smallcap", "so hot you'll tell", "sperm", "stock", "success", "tits", "vallium", "valuim",
    "viagra"};
// clang-format on

namespace {

std::string_view WithoutTrailingDotsAndBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(". \t");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

} // namespace

void LoadWarnList() {
    const std::string file = UserFolder + "Warn.dat";
    WarnExtensions = StringList();
    WarnExtensions.SetSorted(true);
    if (std::filesystem::exists(file)) {
        StringList lines;
        lines.LoadFromFile(file);
        for (const std::string& line : lines)
            WarnExtensions.Add(AsciiLowerCase(line));
        return;
    }
    for (const std::string& extension : BuiltInWarnExtensions)
        WarnExtensions.Add(extension);
    WarnExtensions.SaveToFile(file);
}

void LoadTrustedAddresses() {
    const std::string file = UserFolder + "MList.dat";
    StringList list;
    list.SetSorted(true);
    if (std::filesystem::exists(file)) list.LoadFromFile(file);
    TrustedAddresses = std::move(list);
}

bool AddTrustedAddress(std::string_view text) {
    std::string address = ExtractAddress(text);
    if (address.empty() || TrustedAddresses.IndexOf(address) >= 0) return false;
    StringList next = *TrustedAddresses.Snapshot();
    next.SetSorted(true);
    next.Add(std::move(address));
    const std::string bytes = next.Text();
    TrustedAddresses = std::move(next);
    SafeSave(UserFolder + "MList.dat", bytes);
    return true;
}

void LoadBlackList() {
    const std::string file = UserFolder + "SpamList.dat";
    BlackList = StringList();
    BlackList.SetSorted(true);
    if (std::filesystem::exists(file)) BlackList.LoadFromFile(file);
}

void LoadSpamWords() {
    const std::string file = UserFolder + "SpamWords.dat";
    if (!std::filesystem::exists(file)) {
        if (!SpamWords.Empty()) return;
        SpamWords.SetSorted(true);
        for (const std::string& word : BuiltInSpamWords)
            SpamWords.Add(word);
        return;
    }
    SpamWords = StringList();
    SpamWords.SetSorted(true);
    for (std::string& word : LoadTextFile(file).lines)
        SpamWords.Add(std::move(word));
}

std::string WarnExtensionOf(std::string_view fileName) {
    return AsciiLowerCase(FileExtension(WithoutTrailingDotsAndBlanks(fileName)));
}

bool WarnsBeforeOpening(std::string_view fileName) {
    const std::string extension = WarnExtensionOf(fileName);
    if (extension.empty()) return false;
    for (const std::string& entry : WarnExtensions) {
        std::string wanted = AsciiLowerCase(WithoutTrailingDotsAndBlanks(entry));
        if (!wanted.empty() && wanted.front() != '.') wanted.insert(0, 1, '.');
        if (wanted == extension) return true;
    }
    return false;
}

bool IsTrustedSender(std::string_view from) {
    const std::string address = ExtractAddress(from);
    return !address.empty() && TrustedAddresses.IndexOf(address) >= 0;
}

} // namespace zora
