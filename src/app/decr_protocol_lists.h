#pragma once
// The remembered entries of the protocol window's eight combo boxes, kept in
// section "frmDecrProtocol" of the settings file: how a list is read when the
// window opens, what the save and erase buttons do to a box, and which texts
// are written back when the window closes.

#include <array>
#include <string>
#include <vector>

namespace quorvel {

class SettingsFile;

inline constexpr const char* kProtocolListsSection = "frmDecrProtocol";
inline constexpr const char* kProtocolPlaceholder = "...";

// One editable combo box: its entries, the chosen entry (-1 when the text is
// not one of them) and the text it shows.
struct ProtocolCombo {
    std::vector<std::string> Items;
    int Index = -1;
    std::string Text;
};

// The boxes in the order of the protocol's fields: ObjectAddr,
// ObjectAssignment, FirmName, Customer, Post1, Post2, Initials1, Initials2.
constexpr int kProtocolComboCount = 8;
using ProtocolCombos = std::array<ProtocolCombo, kProtocolComboCount>;

// A remembered list: keys Name + 1 .. Name + Size; the post and name lists
// serve two boxes each. Closing deletes DeleteCount keys before writing.
struct ProtocolList {
    const char* Name;
    int Size;
    int FirstBox;
    int BoxCount;
    int DeleteCount;
};
const std::array<ProtocolList, 6>& ProtocolLists();

// Opening: every non-empty value of the list's keys in key order; box 1
// shows entry 0, box 2 entry 1 when there are two or more; otherwise "...".
void ReadProtocolLists(const SettingsFile& settings, ProtocolCombos& boxes);

// Save button: adds the box's text at the end of its entries unless it is
// one of them already.
void SaveProtocolLine(ProtocolCombo& box);
// Erase button: deletes the chosen entry, or clears the text when none is
// chosen; then chooses entry i when still valid, entry 0 when i <= 0, else
// entry i - 1; with no entries left the text is cleared.
void EraseProtocolLine(ProtocolCombo& box);

// The texts a list writes back, from key 1 on: the shown texts of its boxes
// (neither empty nor "..."), then the entries of box 1 not yet written, then
// (two boxes) the entries of box 2 not among those of box 1; at most Size.
std::vector<std::string> ProtocolListTexts(const ProtocolList& list, const ProtocolCombos& boxes);

// Closing: deletes the old keys of every list and writes the new ones.
void WriteProtocolLists(SettingsFile& settings, const ProtocolCombos& boxes);

} // namespace quorvel
