#pragma once
// A fixed table of bilingual texts, shared by the program's text tables: the
// pairs are written as literals and read as std::string so that callers can
// hold references to them.

#include <array>
#include <cstddef>
#include <string>

namespace quorvel {

struct TextPair {
    const char* russian;
    const char* english;
};

// Both columns of N pairs, copied once into std::string.
template <std::size_t N> class TextColumns {
public:
    explicit TextColumns(const std::array<TextPair, N>& pairs) {
        for (std::size_t i = 0; i < N; ++i) {
            russian_[i] = pairs[i].russian;
            english_[i] = pairs[i].english;
        }
    }

    // Entry index in Russian or English; an index outside 0..N-1 gives an
    // empty text.
    const std::string& At(int index, bool russian) const {
        if (index < 0 || static_cast<std::size_t>(index) >= N) return empty_;
        return russian ? russian_[static_cast<std::size_t>(index)]
                       : english_[static_cast<std::size_t>(index)];
    }

private:
    std::array<std::string, N> russian_;
    std::array<std::string, N> english_;
    std::string empty_;
};

} // namespace quorvel
