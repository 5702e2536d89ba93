/*
 * Appends names and nodes to separate lists of fixed-size chunks: Append places the name's bytes
 * first, then fills a node that refers to them by offset and length.
 */
#include "engine/FolderTree.h"

#include <cstring>
#include <stdexcept>

namespace parvex {

std::uint64_t FolderTree::StoreName(std::string_view name) {
    if (name.size() >= (1u << 16)) {
        throw std::length_error("file name longer than 65535 bytes");
    }
    const std::uint64_t chunkSize = 1ull << kNameChunkBits;
    // A name never straddles two chunks; one that does not fit in what is left of the last
    // chunk starts the next.
    if (nameEnd_ + name.size() > nameChunks_.size() * chunkSize) {
        nameChunks_.push_back(std::make_unique_for_overwrite<char[]>(chunkSize));
        // With one chunk and nameEnd_ at 65530, a 10-byte name would end at 65540, past 65536, so
        // it starts at 65536 instead.
        nameEnd_ = (nameChunks_.size() - 1) << kNameChunkBits;
    }
    // ScanNode keeps the offset in 40 bits; a larger one would lose its high bits.
    if ((nameEnd_ >> 40) != 0) {
        throw std::length_error("too many names in one folder tree");
    }
    const std::uint64_t offset = nameEnd_;
    std::memcpy(nameChunks_.back().get() + (offset & kNameChunkMask), name.data(), name.size());
    nameEnd_ += name.size();
    return offset;
}

std::uint32_t FolderTree::Append(std::string_view name, bool isFolder, std::uint64_t size) {
    // Keeps kNone from becoming the index of a node.
    if (nodeCount_ == kNone) {
        throw std::length_error("too many entries in one folder tree");
    }
    const std::uint64_t nameOffset = StoreName(name);
    if ((nodeCount_ & kNodeChunkMask) == 0) {
        nodeChunks_.push_back(std::make_unique<ScanNode[]>(kNodeChunkMask + 1));
    }
    const std::uint32_t index = nodeCount_++;
    ScanNode& node = (*this)[index];
    // A folder starts with an empty chain, until SetChildren gives it one.
    node.sizeOrChildren = isFolder ? 0 : size;
    node.nameOffset = nameOffset;
    node.nameLength = name.size();
    node.isFolder = isFolder;
    return index;
}

}  // namespace parvex
