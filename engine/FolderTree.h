#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace parvex {

// A run of consecutive nodes: the kept entries of one folder, in listing order. The scan
// appends a folder's entries all at once, so a folder's chain is contiguous.
struct Chain {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// One kept directory entry; 16 bytes, because a comparison holds two trees of up to millions
// of entries in memory. The name lives in the tree's name arena.
struct ScanNode {
    // A file's 64-bit size; for a folder (whose listed size is always 0) its chain of entries,
    // the first index in the low half and the count in the high half.
    std::uint64_t sizeOrChildren = 0;
    std::uint64_t nameOffset : 40 = 0;
    std::uint64_t nameLength : 16 = 0;
    std::uint64_t isFolder : 1 = 0;
    // Secondary tree only: a Primary entry was matched to this node, or a report passed it.
    std::uint64_t matched : 1 = 0;
    // Secondary tree only: every node below this one counts as matched, so no report needs
    // to walk down here again.
    std::uint64_t settled : 1 = 0;
    // A folder reached through a symbolic link.
    std::uint64_t throughLink : 1 = 0;

    std::uint64_t Size() const { return isFolder ? 0 : sizeOrChildren; }
    // Empty for a file, an empty folder and a folder that could not be listed.
    Chain Children() const {
        return isFolder ? Chain{static_cast<std::uint32_t>(sizeOrChildren),
                                static_cast<std::uint32_t>(sizeOrChildren >> 32)}
                        : Chain{};
    }
    void SetChildren(Chain chain) {
        sizeOrChildren = chain.first | (std::uint64_t{chain.count} << 32);
    }
};
static_assert(sizeof(ScanNode) == 16);

// The nodes and names of one scanned root, stored in fixed-size chunks so that growing never
// copies and never needs twice the memory, as a doubling vector would.
class FolderTree {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    FolderTree() = default;
    FolderTree(FolderTree&&) = default;
    FolderTree& operator=(FolderTree&&) = default;

    ScanNode& operator[](std::uint32_t index) {
        return nodeChunks_[index >> kNodeChunkBits][index & kNodeChunkMask];
    }
    const ScanNode& operator[](std::uint32_t index) const {
        return nodeChunks_[index >> kNodeChunkBits][index & kNodeChunkMask];
    }
    std::string_view Name(const ScanNode& node) const {
        return {nameChunks_[node.nameOffset >> kNameChunkBits].get() +
                    (node.nameOffset & kNameChunkMask),
                node.nameLength};
    }

    // Appends a node and returns its index.
    std::uint32_t Append(std::string_view name, bool isFolder, std::uint64_t size);
    std::uint32_t NodeCount() const { return nodeCount_; }

    // The kept entries directly in the root.
    Chain root;

private:
    static constexpr unsigned kNodeChunkBits = 12;  // 64 KiB of nodes
    static constexpr std::uint32_t kNodeChunkMask = (1u << kNodeChunkBits) - 1;
    static constexpr unsigned kNameChunkBits = 16;  // 64 KiB, room for the longest name
    static constexpr std::uint64_t kNameChunkMask = (1ull << kNameChunkBits) - 1;

    std::uint64_t StoreName(std::string_view name);

    std::vector<std::unique_ptr<ScanNode[]>> nodeChunks_;
    std::vector<std::unique_ptr<char[]>> nameChunks_;
    std::uint32_t nodeCount_ = 0;
    std::uint64_t nameEnd_ = 0;  // offset of the first free byte of the last name chunk
};

}  // namespace parvex
