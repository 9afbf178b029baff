#pragma once
// The places of the open registration spectrum windows: 50 slots, each free
// (id -1) or holding its own index and its window. No widget is involved;
// the window type is a template argument so that the rule can be tested
// alone.

#include <array>

namespace quorvel {

inline constexpr int kRegSpectrWindowSlotCount = 50;

template <class Window> class RegSpectrWindowSlots {
public:
    struct Slot {
        int Id = -1;
        Window* Form = nullptr;
    };

    RegSpectrWindowSlots() = default;

    // The first free slot, marked taken and counted; -1 when all 50 are taken.
    int Take() {
        if (count_ >= kRegSpectrWindowSlotCount) return -1;
        for (int i = 0; i < kRegSpectrWindowSlotCount; ++i) {
            if (slots_[i].Id != -1) continue;
            slots_[i].Id = i;
            ++count_;
            return i;
        }
        return -1;
    }
    // Registers the window created for a taken slot.
    void Register(int slot, Window* form) {
        if (slot >= 0 && slot < kRegSpectrWindowSlotCount && slots_[slot].Id == slot)
            slots_[slot].Form = form;
    }
    // RegSpectrFormClose: frees the slot and lowers the count.
    void Free(int slot) {
        if (slot < 0 || slot >= kRegSpectrWindowSlotCount || slots_[slot].Id == -1) return;
        slots_[slot] = Slot{};
        --count_;
    }
    int Count() const { return count_; }
    Window* Form(int slot) const {
        return slot >= 0 && slot < kRegSpectrWindowSlotCount ? slots_[slot].Form : nullptr;
    }

private:
    std::array<Slot, kRegSpectrWindowSlotCount> slots_{};
    int count_ = 0;
};

} // namespace quorvel
