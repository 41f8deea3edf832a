// The document bitmap of one search step: 128 pages of 256 bits (4096 bytes),
// document d is bit d mod 256 of page d div 256, so documents 0..32767 can be
// held. Beside it the highest page in which a bit was set during the step
// (pages above it are known to be empty).
#ifndef KV_SEARCH_BITMAP_H_
#define KV_SEARCH_BITMAP_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

class DocumentBitmap {
 public:
  static constexpr size_t kPages = 128;
  static constexpr size_t kPageBytes = 32;
  static constexpr uint32_t kBitsPerPage = 256;
  static constexpr uint32_t kDocuments = kPages * kBitsPerPage;  // 0..32767
  static_assert(kPages * kPageBytes == 4096);

  // All bits clear, highest page 0.
  void Clear();

  // Documents outside 0..32767 are not held: Set and Reset ignore them and
  // return false.
  bool Set(uint32_t document);    // also raises the highest page
  bool Reset(uint32_t document);  // also raises the highest page
  bool Test(uint32_t document) const;

  // Clears documents first..last (inclusive, clipped to the bitmap).
  void ClearRange(uint32_t first, uint32_t last);

  uint32_t highest_page() const { return highest_page_; }

  // Calls each(d) for every set bit in ascending order, pages 0 to the highest.
  template <typename F>
  void ForEachSet(F&& each) const {
    for (uint32_t page = 0; page <= highest_page_; ++page) {
      for (uint32_t byte = 0; byte < kPageBytes; ++byte) {
        const uint8_t b = bits_[page * kPageBytes + byte];
        if (b == 0) continue;
        for (uint32_t bit = 0; bit < 8; ++bit) {
          if (b & (1u << bit)) each(static_cast<uint16_t>(page * kBitsPerPage + byte * 8 + bit));
        }
      }
    }
  }

 private:
  std::array<uint8_t, kPages * kPageBytes> bits_{};
  uint32_t highest_page_ = 0;
};

}  // namespace kv

#endif  // KV_SEARCH_BITMAP_H_
