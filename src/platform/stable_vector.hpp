#pragma once
// A growable array whose elements never move: storage grows by whole blocks, so a pointer or
// reference to an element stays valid while other elements are added. Component pools and the
// object table rely on this, because a component may create objects while one of its own methods
// is running.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/large_blocks.hpp"

namespace nw {

// `Source` gives the blocks (see large_blocks.hpp).
template <class T, std::size_t BlockBits = 12, class Source = LargeBlockSource>
class StableVector {
  public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << BlockBits;

    StableVector() = default;
    StableVector(const StableVector&) = delete;
    StableVector& operator=(const StableVector&) = delete;
    ~StableVector() { clear(); }

    std::size_t size() const { return size_; }

    T& operator[](std::size_t i) { return block(i)[i & (kBlockSize - 1)]; }
    const T& operator[](std::size_t i) const { return block(i)[i & (kBlockSize - 1)]; }

    template <class... Args>
    T& emplaceBack(Args&&... args) {
        if ((size_ >> BlockBits) >= blocks_.size()) {
            blocks_.emplace_back(
                static_cast<T*>(Source::allocate(sizeof(T) * kBlockSize, alignof(T))));
        }
        T* p = &block(size_)[size_ & (kBlockSize - 1)];
        ::new (p) T(std::forward<Args>(args)...);
        ++size_;
        return *p;
    }

    // Where the element `ahead` places past the end will be made, while its block is already
    // there (null otherwise): a caller appending many in a row starts loading that memory for
    // writing well before it gets there.
    const T* spareAt(std::size_t ahead) const {
        const std::size_t i = size_ + ahead;
        return (i >> BlockBits) < blocks_.size() ? blocks_[i >> BlockBits] + (i & (kBlockSize - 1))
                                                 : nullptr;
    }

    void clear() {
        for (std::size_t i = 0; i < size_; ++i)
            (*this)[i].~T();
        for (T* b : blocks_)
            Source::free(b, sizeof(T) * kBlockSize, alignof(T));
        blocks_.clear();
        size_ = 0;
    }

    // Frees the blocks beyond the first `keep` that no element is in.
    void trim(std::size_t keep) {
        const std::size_t used = (size_ + kBlockSize - 1) >> BlockBits;
        while (blocks_.size() > keep && blocks_.size() > used) {
            Source::free(blocks_.back(), sizeof(T) * kBlockSize, alignof(T));
            blocks_.pop_back();
        }
    }

    // Empties the array but keeps its blocks, so that filling it again allocates nothing.
    void reset() {
        for (std::size_t i = 0; i < size_; ++i)
            (*this)[i].~T();
        size_ = 0;
    }

    // Direct access to one block's contiguous elements, for tight walks.
    T* blockData(std::size_t blockIndex) { return blocks_[blockIndex]; }
    std::size_t blockCount() const { return blocks_.size(); }

  private:
    T* block(std::size_t i) const { return blocks_[i >> BlockBits]; }

    std::vector<T*> blocks_;
    std::size_t size_ = 0;
};

}  // namespace nw
