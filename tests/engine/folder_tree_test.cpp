/*
 * Fills a tree with just over 3 MiB of generated names, then checks sampled entries against the
 * name and size their index predicts.
 */
#include <gtest/gtest.h>

#include "engine/FolderTree.h"

namespace parvex {
namespace {

// Names fill their storage chunks exactly, then overflow them: every name must read back.
TEST(FolderTree, NamesSurviveChunkBoundaries) {
    for (std::size_t length : {16u, 255u, 1u}) {
        SCOPED_TRACE("names of " + std::to_string(length) + " bytes");
        FolderTree tree;
        // The 7 extra names outweigh the division's rounding: 255 bytes gives 12336 + 7.
        const std::uint32_t count = (3u << 20) / static_cast<std::uint32_t>(length) + 7;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string name(length, static_cast<char>('a' + i % 26));
            tree.Append(name, i % 3 == 0, i);
        }
        // 997 is no multiple of 3 or 26, so samples vary in letter and size case.
        for (std::uint32_t i = 0; i < count; i += 997) {
            const ScanNode& node = tree[i];
            ASSERT_EQ(tree.Name(node), std::string(length, static_cast<char>('a' + i % 26)));
            ASSERT_EQ(node.Size(), i % 3 == 0 ? 0u : i);
        }
        // The stride skips the last entry.
        ASSERT_EQ(tree.Name(tree[count - 1]).size(), length);
    }
}

}  // namespace
}  // namespace parvex
