#pragma once
// The components of one object: a few held inline in the object's record, so that delivering a
// message or finding a component touches one cache line instead of chasing a heap array.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.hpp"

namespace nw {

struct ComponentEntry {
    ComponentType type;
    std::uint32_t slot;
};

class ComponentList {
  public:
    static constexpr std::uint32_t kInline = 4;  // a neuron has four

    const ComponentEntry* begin() const { return heap_ ? heap_->data() : inline_.data(); }
    const ComponentEntry* end() const { return begin() + size_; }
    std::uint32_t size() const { return size_; }
    const ComponentEntry& operator[](std::size_t i) const { return begin()[i]; }

    void push_back(ComponentEntry e) {
        if (!heap_ && size_ < kInline) {
            inline_[size_++] = e;
            return;
        }
        if (!heap_) heap_ = std::make_unique<std::vector<ComponentEntry>>(begin(), end());
        heap_->push_back(e);
        ++size_;
    }

    void clear() {
        heap_.reset();
        size_ = 0;
    }

    std::vector<ComponentEntry> toVector() const { return {begin(), end()}; }

  private:
    std::array<ComponentEntry, kInline> inline_{};
    std::uint32_t size_ = 0;
    std::unique_ptr<std::vector<ComponentEntry>> heap_;
};

}  // namespace nw
