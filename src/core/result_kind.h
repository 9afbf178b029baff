#pragma once
// The three kinds of result the meter keeps and the two interface languages.
// Their integer values are the ones stored in files and settings (table
// indices, language flags), so they never change.

namespace quorvel {

// Vibration measurement, damping-decrement measurement, long registration.
enum class ResultKind : int { Meas = 0, Decr = 1, Reg = 2 };
constexpr int kResultKindCount = 3;
constexpr ResultKind kResultKinds[kResultKindCount] = {ResultKind::Meas, ResultKind::Decr,
                                                       ResultKind::Reg};

inline bool IsValidKind(int kind) {
    return kind >= 0 && kind < kResultKindCount;
}
// The table index of a kind (0 Meas, 1 Decr, 2 Reg).
constexpr int KindIndex(ResultKind kind) {
    return static_cast<int>(kind);
}
// "Meas", "Decr" or "Reg", as the command line and its JSON name a kind.
constexpr const char* KindName(ResultKind kind) {
    switch (kind) {
    case ResultKind::Meas:
        return "Meas";
    case ResultKind::Decr:
        return "Decr";
    case ResultKind::Reg:
        return "Reg";
    }
    return "";
}
// False for a value cast from an integer outside the three kinds.
inline bool IsValidKind(ResultKind kind) {
    return IsValidKind(KindIndex(kind));
}

enum class Lang : int { Russian = 0, English = 1 };
constexpr int LangIndex(Lang lang) {
    return static_cast<int>(lang);
}
// The language of a flag stored as an integer (settings, undo snapshots):
// 0 is Russian, any other value English.
constexpr Lang LangOfFlag(int flag) {
    return flag == LangIndex(Lang::Russian) ? Lang::Russian : Lang::English;
}

} // namespace quorvel
