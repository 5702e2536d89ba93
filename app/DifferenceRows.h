#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Compare.h"
#include "platform/ui/ListRecords.h"

namespace parvex {

// The rows of the results list: the differences one run found, whose texts are made when
// drawn. Copy and Explore act on the differences, never on the texts. Laid out for a million
// rows: a pointer a row into an arena of entries, each the kind and side, the path's length,
// the file count or the sizes only for the kinds that have them, and the path's bytes; no
// allocation of its own for any row.
class DifferenceRows final : public ListRecords {
public:
    DifferenceRows() = default;
    DifferenceRows(DifferenceRows&& other) noexcept;
    DifferenceRows& operator=(DifferenceRows&& other) noexcept;

    // A row for `difference` after the others; nothing of it is kept, so the engine's lent
    // difference can go on.
    void Add(const Difference& difference);

    std::size_t Count() const override { return count_; }
    CString Text(std::size_t row, int column) const override;
    LPARAM Data(std::size_t row) const override;  // the row's RowSide
    Difference Get(std::size_t row) const;

private:
    // A row's entry read back from the arena, the path still in place.
    struct Entry {
        Side side;
        DifferenceKind kind;
        std::uint64_t first = 0;   // the file count of a missing folder, or the Primary size
        std::uint64_t second = 0;  // the Secondary size
        std::string_view path;
    };
    Entry Read(std::size_t row) const;
    char* Allocate(std::size_t bytes);

    // Rows' pointers in blocks of a fixed size, so that a long list is never copied to grow.
    static constexpr unsigned kBlockBits = 12;
    static constexpr std::size_t kBlockRows = std::size_t{1} << kBlockBits;
    std::vector<std::unique_ptr<const char*[]>> blocks_;
    // The entries, in pieces that never move; each new piece twice the last, up to a limit,
    // so a short list stays small and a long one costs few allocations.
    std::vector<std::unique_ptr<char[]>> pieces_;
    std::size_t pieceSize_ = 0;
    char* free_ = nullptr;  // what is left of the newest piece
    std::size_t left_ = 0;
    std::size_t count_ = 0;
};

}  // namespace parvex
