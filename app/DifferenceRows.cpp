/*
 * Stores differences as packed entries of varying length and decodes them when a row is asked for.
 * Add writes an entry into space from Allocate and records its address in the block table; Read
 * undoes the packing for Get, Data and Text. Add and Read must agree on the layout, so a change to
 * one needs the same change to the other.
 */
#include "app/DifferenceRows.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "app/NativeText.h"
#include "platform/fs/DisplayName.h"
#include "results/ResultRow.h"

namespace parvex {
namespace {

// Pieces grow from 4 KiB to 8 KiB and so on up to 1 MiB, then stay at that size.
constexpr std::size_t kFirstPiece = 4 << 10;
constexpr std::size_t kLargestPiece = 1 << 20;

// An entry: one byte of side and kind, the path's length, the counts its kind carries, the
// path. Unaligned, read and written through memcpy.
constexpr std::size_t kHeadBytes = 1 + sizeof(std::uint32_t);

// Gives 16, 8 or 0 bytes. Entries have no field for this size, so Read works it out again from the
// kind.
std::size_t CountBytes(DifferenceKind kind) {
    if (CarriesSizes(kind)) {
        return 2 * sizeof(std::uint64_t);
    }
    return kind == DifferenceKind::MissingFolder ? sizeof(std::uint64_t) : 0;
}

}  // namespace

// Entries stay where they are, so the row pointers remain valid under the new owner. The source is
// left empty and can be filled again.
DifferenceRows::DifferenceRows(DifferenceRows&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      pieces_(std::move(other.pieces_)),
      pieceSize_(std::exchange(other.pieceSize_, 0)),
      free_(std::exchange(other.free_, nullptr)),
      left_(std::exchange(other.left_, 0)),
      count_(std::exchange(other.count_, 0)) {
    other.blocks_.clear();
    other.pieces_.clear();
}

DifferenceRows& DifferenceRows::operator=(DifferenceRows&& other) noexcept {
    // Moving into a temporary first lets a self-move keep its rows; after the swaps the temporary
    // frees the old ones.
    DifferenceRows taken(std::move(other));
    std::swap(blocks_, taken.blocks_);
    std::swap(pieces_, taken.pieces_);
    std::swap(pieceSize_, taken.pieceSize_);
    std::swap(free_, taken.free_);
    std::swap(left_, taken.left_);
    std::swap(count_, taken.count_);
    return *this;
}

char* DifferenceRows::Allocate(std::size_t bytes) {
    if (bytes > left_) {
        const std::size_t size =
            std::min(pieceSize_ == 0 ? kFirstPiece : 2 * pieceSize_, kLargestPiece);
        if (bytes > size) {
            // A path longer than a piece gets one of its own; the newest piece stays in use.
            pieces_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
            return pieces_.back().get();
        }
        // What was left of the previous piece stays unused. The other fields change only after the
        // allocation has succeeded.
        pieces_.push_back(std::make_unique_for_overwrite<char[]>(size));
        pieceSize_ = size;
        free_ = pieces_.back().get();
        left_ = size;
    }
    char* entry = free_;
    free_ += bytes;
    left_ -= bytes;
    return entry;
}

void DifferenceRows::Add(const Difference& difference) {
    // If a later step throws, the new block stays and the next Add uses it, since count_ has not
    // moved.
    if (count_ == blocks_.size() * kBlockRows) {
        blocks_.push_back(std::make_unique_for_overwrite<const char*[]>(kBlockRows));
    }
    if (difference.path.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("A path is too long to be shown.");
    }
    const std::size_t counts = CountBytes(difference.kind);
    char* entry = Allocate(kHeadBytes + counts + difference.path.size());
    // Side in the upper four bits, kind in the lower: side 1 with kind 2 would give 0x12. Both
    // must stay below 16.
    entry[0] = static_cast<char>((static_cast<unsigned>(difference.side) << 4) |
                                 static_cast<unsigned>(difference.kind));
    const auto length = static_cast<std::uint32_t>(difference.path.size());
    std::memcpy(entry + 1, &length, sizeof length);
    char* next = entry + kHeadBytes;
    if (CarriesSizes(difference.kind)) {
        std::memcpy(next, &difference.primarySize, sizeof(std::uint64_t));
        std::memcpy(next + sizeof(std::uint64_t), &difference.secondarySize, sizeof(std::uint64_t));
    } else if (counts > 0) {
        std::memcpy(next, &difference.files, sizeof(std::uint64_t));
    }
    std::memcpy(next + counts, difference.path.data(), difference.path.size());
    // Row 5000 lands in block 1 (5000 >> 12) at slot 904 (5000 & 4095).
    blocks_[count_ >> kBlockBits][count_ & (kBlockRows - 1)] = entry;
    ++count_;
}

// The caller keeps row below Count(). The returned path points into the arena, so it lasts only
// while the entries do.
DifferenceRows::Entry DifferenceRows::Read(std::size_t row) const {
    const char* entry = blocks_[row >> kBlockBits][row & (kBlockRows - 1)];
    // Unsigned, so that the shift cannot bring in sign bits.
    const auto head = static_cast<unsigned char>(entry[0]);
    Entry read{static_cast<Side>(head >> 4), static_cast<DifferenceKind>(head & 0xF), 0, 0, {}};
    std::uint32_t length = 0;
    std::memcpy(&length, entry + 1, sizeof length);
    const char* next = entry + kHeadBytes;
    const std::size_t counts = CountBytes(read.kind);
    if (counts > 0) {
        std::memcpy(&read.first, next, sizeof(std::uint64_t));
    }
    if (counts > sizeof(std::uint64_t)) {
        std::memcpy(&read.second, next + sizeof(std::uint64_t), sizeof(std::uint64_t));
    }
    read.path = std::string_view(next + counts, length);
    return read;
}

Difference DifferenceRows::Get(std::size_t row) const {
    const Entry entry = Read(row);
    Difference difference{entry.side, entry.kind, 0, std::string(entry.path)};
    if (CarriesSizes(entry.kind)) {
        difference.primarySize = entry.first;
        difference.secondarySize = entry.second;
    } else {
        difference.files = entry.first;
    }
    return difference;
}

LPARAM DifferenceRows::Data(std::size_t row) const {
    return Read(row).side == Side::Primary ? kPrimarySide : kSecondarySide;
}

CString DifferenceRows::Text(std::size_t row, int column) const {
    const Entry entry = Read(row);
    if (column == PathColumn(entry.side == Side::Primary ? kPrimarySide : kSecondarySide)) {
        return ToVisible(entry.path);
    }
    Difference counts;  // what the message needs: the kind and a folder's file count
    counts.kind = entry.kind;
    // For kinds with sizes, first is the Primary size and must not pass as a file count.
    counts.files = entry.kind == DifferenceKind::MissingFolder ? entry.first : 0;
    return CString::FromUtf8(DifferenceMessage(counts));
}

}  // namespace parvex
