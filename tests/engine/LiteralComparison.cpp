/*
 * Loads both folder trees into linked chains of nodes, pairs entries by relative path and collects
 * the mismatches as differences. ScanFolder has to run for both roots first; CompareTrees then
 * walks the Primary chain and marks each Secondary node it pairs, and ReportUnmatched turns the
 * nodes still unmarked into Secondary-side differences. The matched flag links these passes and
 * keeps a node from being reported twice.
 */
#include "tests/engine/LiteralComparison.h"

#include <cerrno>
#include <deque>

namespace parvex::test {
namespace {

struct Node {
    // Set on Secondary nodes only, once they are paired or reported.
    bool matched = false;
    Node* next = nullptr;
    Node* firstChild = nullptr;
    std::string relativePath;
    bool isFolder = false;
    std::uint64_t size = 0;
};

class Literal {
public:
    Literal(ComparisonResult& result, std::vector<ListingFailure>& failures,
            const std::vector<std::string>& ignore)
        : result_(result), failures_(failures), ignore_(ignore) {}

    // slot is the address of the link to fill: the caller's head first, then each new node's next,
    // so siblings keep listing order. Returns the files kept at all depths; folders add nothing
    // themselves. A null or failed listing records a failure and leaves an empty chain, while the
    // folder's own node stays in its parent's chain.
    int ScanFolder(const std::string& root, const std::string& folder, const FakeFolder* listing,
                   Node** slot) {
        *slot = nullptr;
        if (listing == nullptr || listing->openError != 0) {
            failures_.push_back({folder, listing ? listing->openError : ENOENT});
            return 0;
        }
        // With root "/p", folder "/p/docs" gives "docs" and an entry "docs/a"; the root itself
        // gives "" and an entry "/a". Both trees are built this way, so equal places still have
        // equal strings.
        const std::string relativePart =
            folder.size() > root.size() ? folder.substr(root.size() + 1) : std::string();
        int count = 0;
        for (const FakeEntry& entry : listing->entries) {
            if (entry.name[0] == '.' || IsIgnored(entry.name)) {
                continue;
            }
            // Growing a deque at its end leaves references to its elements valid, so node and slot
            // survive the recursive call below, which adds more nodes.
            Node& node = nodes_.emplace_back();
            node.relativePath = relativePart + "/" + entry.name;
            node.isFolder = entry.isFolder;
            node.size = entry.isFolder ? 0 : entry.size;
            *slot = &node;
            slot = &node.next;
            if (entry.isFolder) {
                const FakeFolder* child = entry.link ? entry.link : entry.folder.get();
                count += ScanFolder(root, folder + "/" + entry.name, child, &node.firstChild);
            } else {
                count += 1;
            }
        }
        return count;
    }

    void CompareTrees(Node* chain, Node* secondaryTree) {
        for (Node* p = chain; p; p = p->next) {
            Node* m = FindUnmatched(secondaryTree, p->relativePath);
            if (m) {
                m->matched = true;
                if (p->isFolder != m->isFolder) {
                    AddDifference(p->isFolder ? "RKd" : "RKf", p->relativePath);
                } else if (!p->isFolder && p->size != m->size) {
                    AddDifference("RS", p->relativePath, p->size, m->size);
                }
                if (p->firstChild) {
                    CompareTrees(p->firstChild, secondaryTree);
                }
                // Entries found only in m come right after this folder's own differences. When a
                // file faces a folder this is skipped, and the folder's content waits for a later
                // ReportUnmatched pass over an enclosing chain.
                if (p->isFolder) {
                    ReportUnmatched(m->firstChild);
                }
            } else if (p->isFolder) {
                AddDifference("RD" + std::to_string(CountFiles(p->firstChild)), p->relativePath);
            } else {
                AddDifference("RF", p->relativePath);
            }
        }
    }

    void ReportUnmatched(Node* chain) {
        for (Node* n = chain; n; n = n->next) {
            if (!n->matched) {
                if (n->isFolder) {
                    AddDifference("LD" + std::to_string(CountFiles(n->firstChild)),
                                  n->relativePath);
                    // A later pass descends into this folder again; without the marks it would
                    // report the content already covered by the LD count.
                    MarkMatched(n->firstChild);
                } else {
                    AddDifference("LF", n->relativePath);
                }
            } else if (n->firstChild) {
                ReportUnmatched(n->firstChild);
            }
            n->matched = true;
        }
    }

private:
    bool IsIgnored(const std::string& name) const {
        for (const std::string& ignored : ignore_) {
            if (ignored == name) {
                return true;
            }
        }
        return false;
    }

    // Matched nodes are passed over as results but still descended into, since their children may
    // be unpaired.
    Node* FindUnmatched(Node* chain, const std::string& path) {
        for (Node* n = chain; n; n = n->next) {
            if (!n->matched && n->relativePath == path) {
                return n;
            }
            if (n->firstChild) {
                if (Node* found = FindUnmatched(n->firstChild, path)) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    int CountFiles(Node* chain) {
        int count = 0;
        for (Node* n = chain; n; n = n->next) {
            count += n->isFolder ? 0 : 1;
            if (n->firstChild) {
                count += CountFiles(n->firstChild);
            }
        }
        return count;
    }

    void MarkMatched(Node* chain) {
        for (Node* n = chain; n; n = n->next) {
            if (n->firstChild) {
                MarkMatched(n->firstChild);
            }
            n->matched = true;
        }
    }

    // The code's first letter gives the side, the second the kind: "LD3" is a folder missing on
    // the Primary side with files = 3, "RKd" a Primary folder facing a file.
    void AddDifference(const std::string& code, const std::string& path,
                       std::uint64_t primarySize = 0, std::uint64_t secondarySize = 0) {
        Difference difference;
        difference.side = code[0] == 'R' ? Side::Primary : Side::Secondary;
        difference.kind = code[1] == 'S'   ? DifferenceKind::SizeDiffers
                          : code[1] == 'F' ? DifferenceKind::MissingFile
                          : code == "RKd"  ? DifferenceKind::FolderFacingFile
                          : code == "RKf"  ? DifferenceKind::FileFacingFolder
                                           : DifferenceKind::MissingFolder;
        difference.files = code[1] == 'D' ? std::stoull(code.substr(2)) : 0;
        // Only entries directly under a root carry the leading slash.
        difference.path = path[0] == '/' ? path.substr(1) : path;
        difference.primarySize = primarySize;
        difference.secondarySize = secondarySize;
        result_.differences.push_back(std::move(difference));
    }

    ComparisonResult& result_;
    std::vector<ListingFailure>& failures_;
    const std::vector<std::string>& ignore_;
    std::deque<Node> nodes_;  // owns every node, so no chain is freed recursively
};

}  // namespace

ComparisonResult LiteralCompare(const FakeFileSystem& fs, const std::string& primaryRoot,
                                const std::string& secondaryRoot,
                                const std::vector<std::string>& ignoreList,
                                std::vector<ListingFailure>& failures) {
    ComparisonResult result;
    Literal literal(result, failures, ignoreList);
    Node* primary = nullptr;
    Node* secondary = nullptr;
    // Primary is scanned first, so its failures precede the Secondary ones in the list, which is
    // appended to and not cleared.
    result.primaryFileCount =
        literal.ScanFolder(primaryRoot, primaryRoot, fs.FindRoot(primaryRoot), &primary);
    result.secondaryFileCount =
        literal.ScanFolder(secondaryRoot, secondaryRoot, fs.FindRoot(secondaryRoot), &secondary);
    literal.CompareTrees(primary, secondary);
    // Picks up Secondary entries at the root and the content of folders that faced files there.
    literal.ReportUnmatched(secondary);
    return result;
}

}  // namespace parvex::test
