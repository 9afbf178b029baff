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

enum class Lang : int { Russian = 0, English = 1 };
constexpr int LangIndex(Lang lang) {
    return static_cast<int>(lang);
}

} // namespace quorvel
