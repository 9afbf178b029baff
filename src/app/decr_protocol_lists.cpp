/*
 * Keeps the protocol form's remembered entries: six named lists, each stored as keys Name1, Name2
 * and so on in one settings section. Each list feeds one or two combo boxes that share its items.
 * ReadProtocolLists fills the boxes, SaveProtocolLine and EraseProtocolLine edit a box in memory,
 * and WriteProtocolLists deletes the old keys before writing each list as rebuilt by
 * ProtocolListTexts.
 */
#include "app/decr_protocol_lists.h"

#include "app/settings_file.h"

#include <algorithm>

namespace quorvel {

namespace {

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool Writable(const std::string& text) {
    // The placeholder shown in an empty box is never stored.
    return !text.empty() && text != kProtocolPlaceholder;
}

void Choose(ProtocolCombo& box, int index) {
    box.Index = index;
    box.Text = box.Items[static_cast<std::size_t>(index)];
}

} // namespace

const std::array<ProtocolList, 6>& ProtocolLists() {
    static const std::array<ProtocolList, 6> lists = {{
        {"ObjectAddr", 50, 0, 1, 50},
        {"ObjectAssignment", 50, 1, 1, 50},
        {"FirmName", 10, 2, 1, 10},
        {"Customer", 10, 3, 1, 10},
        {"Post", 10, 4, 2, 10},
        {"Initials", 10, 6, 2, 20},
    }};
    return lists;
}

void ReadProtocolLists(const SettingsFile& settings, ProtocolCombos& boxes) {
    for (const ProtocolList& list : ProtocolLists()) {
        std::vector<std::string> entries;
        for (int n = 1; n <= list.Size; ++n) {
            std::string value =
                settings.ReadString(kProtocolListsSection, list.Name + std::to_string(n));
            // Empty keys are skipped, so a gap in the numbering closes up.
            if (!value.empty()) entries.push_back(std::move(value));
        }
        for (int b = 0; b < list.BoxCount; ++b) {
            ProtocolCombo& box = boxes[static_cast<std::size_t>(list.FirstBox + b)];
            box.Items = entries;
            // Box b preselects entry b, so the second box of a pair starts on the second entry;
            // with too few entries a box shows the placeholder.
            if (static_cast<int>(entries.size()) > b) {
                Choose(box, b);
            } else {
                box.Index = -1;
                box.Text = kProtocolPlaceholder;
            }
        }
    }
}

void SaveProtocolLine(ProtocolCombo& box) {
    // Uses an exact match, so a text already in the list is not added again.
    if (Contains(box.Items, box.Text)) return;
    box.Items.push_back(box.Text);
}

void EraseProtocolLine(ProtocolCombo& box) {
    const int i = box.Index;
    if (i >= 0 && i < static_cast<int>(box.Items.size())) {
        box.Items.erase(box.Items.begin() + i);
    } else {
        box.Text.clear();
    }
    // Re-selects the same index, which now holds the next item; index -1 with items left gives 0,
    // and erasing the last item selects the one before it, so A,B,C erased at 2 ends on B.
    const int n = static_cast<int>(box.Items.size());
    if (n == 0) {
        box.Index = -1;
        box.Text.clear();
    } else if (i >= 0 && i < n) {
        Choose(box, i);
    } else if (i <= 0) {
        Choose(box, 0);
    } else {
        Choose(box, i - 1);
    }
}

std::vector<std::string> ProtocolListTexts(const ProtocolList& list, const ProtocolCombos& boxes) {
    std::vector<std::string> out;
    const auto add = [&](const std::string& text) {
        if (static_cast<int>(out.size()) < list.Size) out.push_back(text);
    };
    const ProtocolCombo& first = boxes[static_cast<std::size_t>(list.FirstBox)];
    // Order: each box's current text, then the first box's items, then a second box's items not
    // already listed, all capped at Size entries.
    for (int b = 0; b < list.BoxCount; ++b) {
        const ProtocolCombo& box = boxes[static_cast<std::size_t>(list.FirstBox + b)];
        if (Writable(box.Text)) add(box.Text);
    }
    for (const std::string& entry : first.Items)
        if (Writable(entry) && !Contains(out, entry)) add(entry);
    if (list.BoxCount == 2) {
        const ProtocolCombo& second = boxes[static_cast<std::size_t>(list.FirstBox + 1)];
        for (const std::string& entry : second.Items)
            if (Writable(entry) && !Contains(out, entry) && !Contains(first.Items, entry))
                add(entry);
    }
    return out;
}

void WriteProtocolLists(SettingsFile& settings, const ProtocolCombos& boxes) {
    // Keys 1..DeleteCount of every list are cleared first, so entries past the new count do not
    // survive.
    for (const ProtocolList& list : ProtocolLists())
        for (int n = 1; n <= list.DeleteCount; ++n)
            settings.DeleteKey(kProtocolListsSection, list.Name + std::to_string(n));
    for (const ProtocolList& list : ProtocolLists()) {
        const std::vector<std::string> texts = ProtocolListTexts(list, boxes);
        for (std::size_t n = 0; n < texts.size(); ++n)
            settings.WriteString(kProtocolListsSection, list.Name + std::to_string(n + 1),
                                 texts[n]);
    }
}

} // namespace quorvel
