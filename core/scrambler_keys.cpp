/*
 * Builds the scrambler keys from built-in defaults plus an optional key file, and holds one set
 * for the whole process. Reading alone returns a fresh set and leaves the shared one untouched;
 * the start-up load reads first and then stores the result under the mutex. Asking for the keys
 * before that load stores the defaults, after which a load throws, so the load has to come first.
 */
#include "core/scrambler_keys.h"

#include "core/file_helpers.h"
#include "core/string_list.h"

#include <filesystem>
#include <mutex>
#include <optional>

namespace zora {

namespace {

std::mutex keysMutex;
// Empty until the first load or first use. Once filled it is not replaced, which is what lets
// ScramblerKeys return a reference that outlives its lock.
std::optional<BuiltInKeys> keysInForce;

std::string* KeyNamed(BuiltInKeys& keys, std::string_view name) {
    if (name == "OptionsPasswordKey") return &keys.OptionsPasswordKey;
    if (name == "AccountKey") return &keys.AccountKey;
    if (name == "AddressKey") return &keys.AddressKey;
    if (name == "ContactKey") return &keys.ContactKey;
    if (name == "ProxyKey") return &keys.ProxyKey;
    return nullptr;
}

bool OnlyLowercaseLetters(std::string_view s) {
    for (const char c : s)
        if (c < 'a' || c > 'z') return false;
    return true;
}

} // namespace

BuiltInKeys ReadScramblerKeys(const std::string& programFolder) {
    BuiltInKeys keys;
    const std::string path = (std::filesystem::path(programFolder) / kScramblerKeyFileName).string();
    if (!std::filesystem::exists(path)) return keys;
    const std::vector<std::string> lines = SplitLines(ReadFileToString(path));
    // A key left at its default by a typo would scramble new data under the wrong
    // key without a sign, so every doubtful line is refused.
    std::vector<std::string_view> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || line.front() == ';') continue;
        // Throws on every call, and the code after each check counts on that: key is dereferenced
        // below without another null test.
        const auto fail = [&](const std::string& why) {
            throw KeyFileError(path + " line " + std::to_string(i + 1) + ": " + why);
        };
        // Only the first = splits and blanks are not trimmed: "AccountKey=b=c" gives the value
        // "b=c", while "AccountKey =b" is refused because the name keeps its blank.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) fail("expected Name=value");
        const std::string_view name = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        std::string* key = KeyNamed(keys, name);
        if (key == nullptr) fail("unknown key name '" + std::string(name) + "'");
        for (const auto s : seen)
            if (s == name) fail("key '" + std::string(name) + "' given twice");
        seen.push_back(name);
        if (value.empty()) fail("key '" + std::string(name) + "' is empty");
        if (key == &keys.ProxyKey && !OnlyLowercaseLetters(value))
            fail("ProxyKey may hold only letters a to z");
        *key = value;
    }
    return keys;
}

void LoadScramblerKeys(const std::string& programFolder) {
    BuiltInKeys keys = ReadScramblerKeys(programFolder);
    std::lock_guard guard(keysMutex);
    if (keysInForce) throw std::logic_error("The scrambler keys are already in force and cannot change");
    keysInForce = std::move(keys);
}

const BuiltInKeys& ScramblerKeys() {
    std::lock_guard guard(keysMutex);
    if (!keysInForce) keysInForce.emplace();
    return *keysInForce;
}

} // namespace zora
