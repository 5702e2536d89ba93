#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileSystem.h"

namespace parvex {

// The kept entries of one folder, held while a walk matches them against the other side: the
// names back to back in one string, so a large folder costs little more than its names.
struct FolderListing {
    // What the walk has made of an entry so far.
    enum class State : std::uint8_t {
        Listed,   // not looked at yet
        Matched,  // an entry of the same name on the other side was found
        Paired,   // matched, a folder facing a folder: its contents were compared as a pair
        Gone,     // removed, or could not be examined: left out as if never listed
    };
    struct Entry {
        std::uint32_t nameOffset;
        std::uint32_t nameLength;
        std::uint32_t position;  // among the entries the listing delivered, unexamined ones too
        EntryKind kind;
        State state = State::Listed;
        std::uint64_t size;  // kUnknownSize when the listing did not find it out

        bool IsFolder() const { return kind != EntryKind::File; }
    };
    struct Unexamined {
        std::string name;
        int error;
        std::uint32_t position;
    };

    std::string names;
    std::vector<Entry> entries;
    std::vector<Unexamined> unexamined;
    int error = 0;  // what the listing returned

    std::string_view Name(const Entry& entry) const {
        return std::string_view(names).substr(entry.nameOffset, entry.nameLength);
    }
    void Append(std::string_view name, EntryKind kind, std::uint64_t size, std::uint32_t position) {
        entries.push_back({static_cast<std::uint32_t>(names.size()),
                           static_cast<std::uint32_t>(name.size()), position, kind, State::Listed,
                           size});
        names += name;
    }
    // The memory the listing holds.
    std::size_t Bytes() const {
        return names.capacity() + entries.capacity() * sizeof(Entry) +
               unexamined.capacity() * sizeof(Unexamined);
    }
    // Delivers the entries, unexamined ones too, in the order the file system delivered them.
    void Replay(EntrySink& sink) const;
};

// Fills a FolderListing in the listing's order.
class ListingSink final : public EntrySink {
public:
    explicit ListingSink(FolderListing& listing) : listing_(listing) {}
    void Add(std::string_view name, EntryKind kind, std::uint64_t size) override {
        listing_.Append(name, kind, size, position_++);
    }
    void Unexamined(std::string_view name, int error) override {
        listing_.unexamined.push_back({std::string(name), error, position_++});
    }

private:
    FolderListing& listing_;
    std::uint32_t position_ = 0;
};

}  // namespace parvex
