/*
 * Reads the preset file into plain lines, lists the names in it and copies a chosen preset into
 * the account form. The steps share only the line vector: a preset is addressed by its start
 * index, a multiple of kServerPresetLines, and its fields by their offset from there. Applying
 * stops quietly at the first unusable line, and what was written to the form before it stays.
 */
#include "transfer/server_presets.h"

#include "core/core_globals.h"
#include "core/number_text.h"
#include "core/string_list.h"

#include <filesystem>
#include <optional>

namespace zora {

namespace {

// A number in [0, count) on the line, or none.
std::optional<int> IndexLine(const std::string& text, int count) {
    const std::optional<int> value = ParseInt(text);
    if (!value || *value < 0 || *value >= count) return std::nullopt;
    return value;
}

// Applies the preset that starts at `start` up to its first line that is
// missing or does not read.
void ApplyPresetAt(const std::vector<std::string>& lines, std::size_t start, AccountForm& form,
                   std::vector<std::string>& messages) {
    const auto line = [&](std::size_t n) -> const std::string* {
        return start + n < lines.size() ? &lines[start + n] : nullptr;
    };
    // Without a readable protocol the form stays untouched: in a file of 30 lines the third preset
    // starts at index 26 and needs index 38, so it is listed by name but changes nothing.
    const std::string* protocol = line(12);
    if (!protocol) return;
    const std::optional<int> protocolIndex = IndexLine(*protocol, 3);
    if (!protocolIndex) return;
    form.RadioGroup2 = *protocolIndex;
    SwitchProtocol(form);

    std::string AccountForm::*const texts[] = {&AccountForm::Edit6, &AccountForm::Edit8, &AccountForm::Edit7,
                                               &AccountForm::Edit14};
    for (std::size_t n = 1; n <= 4; ++n) {
        if (!line(n)) return;
        form.*texts[n - 1] = *line(n);
    }
    if (!line(5)) return;
    form.Edit3 = *line(5);
    form.Edit12 = *line(5);
    if (!line(6)) return;
    form.CheckBox24 = *line(6) == "True";
    if (!line(7)) return;
    form.CheckBox2 = *line(7) == "True";
    for (const auto& [n, box] :
         {std::pair{8, &AccountForm::ComboBox1}, std::pair{9, &AccountForm::ComboBox8}}) {
        const std::optional<int> security = line(n) ? IndexLine(*line(n), kSecurityItemCount) : std::nullopt;
        if (!security) return;
        form.*box = *security;
    }
    if (!line(10)) return;
    form.Edit20 = *line(10);
    if (!line(11)) return;
    if (!line(11)->empty()) messages.push_back(*line(11));
}

} // namespace

std::vector<std::string> ReadServerPresetFile() {
    const std::string path = ResourceFolder(kServerPresetsFileName) + kServerPresetsFileName;
    try {
        if (!std::filesystem::exists(path)) return {};
        StringList lines;
        lines.LoadFromFile(path);
        return lines.Lines();
    } catch (const std::exception&) {
        return {}; // an unreadable file offers no presets
    }
}

std::vector<std::string> ServerPresetNames(const std::vector<std::string>& lines) {
    StringList names;
    for (std::size_t i = 0; i < lines.size(); i += kServerPresetLines)
        names.Add(lines[i]);
    names.Sort();
    return names.Lines();
}

std::vector<std::string> ApplyServerPreset(const std::vector<std::string>& lines, const std::string& name,
                                           AccountForm& form) {
    std::vector<std::string> messages;
    // Presets that share the name are applied in file order, so a later one overwrites the fields
    // of an earlier one while their messages add up.
    for (std::size_t start = 0; start < lines.size(); start += kServerPresetLines)
        if (lines[start] == name) ApplyPresetAt(lines, start, form, messages);
    return messages;
}

} // namespace zora
