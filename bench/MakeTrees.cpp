// Writes a pair of folder trees for benchmarks: PRIMARY with about N entries in a realistic
// shape (depth 4 to 6, 10 to 60 entries a folder, about 85 % files), and SECONDARY, a copy
// with about 1 % of the files removed, 1 % added and 1 % resized, and some folders removed
// and added. Files are sparse, so a million of them take almost no disk. Deterministic: the
// same seed gives the same trees (the listing order is still the file system's).
//
//   parvex-make-trees [--seed S] [--rate R] [--shape SHAPE] ENTRIES PRIMARY SECONDARY
//
// R (default 0.01) is the share of files removed, of files added and of files resized; half
// of it, the share of folders removed and added; 0 makes two identical trees. SHAPE is
//   realistic  the tree above (default)
//   wide       one folder holding every entry
//   chain      a chain of ENTRIES folders, each holding one file
//   chain-bare a chain of ENTRIES folders and nothing else
//   chain-siblings  the same with an empty folder beside every folder of the chain
//   disjoint   two realistic trees with no name in common
//   lopsided   a realistic PRIMARY against an empty SECONDARY
//   lopsided-10  a realistic PRIMARY against a copy holding about 10 % of its files (and the
//              folders above them), unchanged, so what is on both sides matches
//   wide-empty one folder holding every entry, against an empty SECONDARY
//
// For the last three, R plays no part.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Node {
    std::string name;
    bool isFolder = false;
    std::uint64_t size = 0;
    std::vector<std::unique_ptr<Node>> children;
};

class Generator {
public:
    Generator(std::uint64_t seed, double rate) : random_(seed), rate_(rate) {}

    std::unique_ptr<Node> Realistic(std::size_t entries) {
        auto root = std::make_unique<Node>();
        root->isFolder = true;
        // Breadth first, so the budget spreads over the levels instead of one deep branch.
        std::vector<std::pair<Node*, int>> queue = {{root.get(), 0}};
        std::size_t made = 0;
        for (std::size_t next = 0; next < queue.size() && made < entries; ++next) {
            auto [folder, depth] = queue[next];
            const std::size_t count = std::min<std::size_t>(Between(10, 60), entries - made);
            for (std::size_t i = 0; i < count; ++i, ++made) {
                // More folders near the top, so the budget is reached within six levels.
                const bool isFolder = depth < 6 && Chance(depth < 2 ? 0.3 : 0.15);
                auto child = isFolder ? NewFolder() : NewFile();
                if (isFolder) {
                    queue.emplace_back(child.get(), depth + 1);
                }
                folder->children.push_back(std::move(child));
            }
        }
        return root;
    }

    std::unique_ptr<Node> Wide(std::size_t entries) {
        auto root = NewFolder();
        for (std::size_t i = 0; i < entries; ++i) {
            root->children.push_back(NewFile());
        }
        return root;
    }

    std::unique_ptr<Node> Chain(std::size_t depth) {
        auto root = NewFolder();
        Node* folder = root.get();
        for (std::size_t level = 0; level < depth; ++level) {
            folder->children.push_back(NewFile());
            folder->children.push_back(NewFolder());
            folder = folder->children.back().get();
        }
        return root;
    }

    // A chain of folders and nothing else, or with an empty folder beside each one.
    std::unique_ptr<Node> BareChain(std::size_t depth, bool siblings) {
        auto root = NewFolder();
        Node* folder = root.get();
        for (std::size_t level = 0; level < depth; ++level) {
            if (siblings) {
                folder->children.push_back(NewFolder());
            }
            folder->children.push_back(NewFolder());
            folder = folder->children.back().get();
        }
        return root;
    }

    std::unique_ptr<Node> Perturbed(const Node& original) {
        auto copy = std::make_unique<Node>();
        copy->name = original.name;
        copy->isFolder = original.isFolder;
        copy->size = original.size;
        for (const auto& child : original.children) {
            const bool removed =
                child->isFolder ? !keepFolders_ && Chance(rate_ / 2) : Chance(rate_);
            if (removed) {
                continue;  // removed
            }
            auto kept = Perturbed(*child);
            if (!kept->isFolder && Chance(rate_)) {
                kept->size = kept->size + 1 + Between(0, 1000);  // resized
            }
            copy->children.push_back(std::move(kept));
        }
        if (original.isFolder) {
            for (std::size_t i = 0; i < original.children.size(); ++i) {
                if (Chance(rate_)) {
                    copy->children.push_back(NewFile());
                }
            }
            if (!keepFolders_ && Chance(rate_ / 2)) {
                auto added = NewFolder();
                for (int i = Between(1, 20); i > 0; --i) {
                    added->children.push_back(NewFile());
                }
                copy->children.push_back(std::move(added));
            }
        }
        return copy;
    }

    // Keeps about `share` of the files, every folder on the way to one and about `share` of
    // the others, names and sizes unchanged. Null when the folder is not kept.
    std::unique_ptr<Node> Sample(const Node& original, double share) {
        auto copy = std::make_unique<Node>();
        copy->name = original.name;
        copy->isFolder = original.isFolder;
        copy->size = original.size;
        for (const auto& child : original.children) {
            if (child->isFolder) {
                if (auto kept = Sample(*child, share)) {
                    copy->children.push_back(std::move(kept));
                }
            } else if (Chance(share)) {
                auto kept = std::make_unique<Node>();
                kept->name = child->name;
                kept->size = child->size;
                copy->children.push_back(std::move(kept));
            }
        }
        return copy->children.empty() && !Chance(share) ? nullptr : std::move(copy);
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<>(0, 1)(random_) < p; }
    int Between(int low, int high) { return std::uniform_int_distribution<>(low, high)(random_); }

    std::string Name(int length) {
        static const char kLetters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
        std::string name;
        for (int i = 0; i < length; ++i) {
            name += kLetters[Between(0, sizeof kLetters - 2)];
        }
        return name + "-" + std::to_string(serial_++);  // unique within every folder
    }
    std::unique_ptr<Node> NewFolder() {
        auto node = std::make_unique<Node>();
        node->name = Name(Between(4, 14));
        node->isFolder = true;
        return node;
    }
    std::unique_ptr<Node> NewFile() {
        static const char* const kExtensions[] = {".jpg", ".png", ".txt", ".pdf", ".mp3", ".doc"};
        auto node = std::make_unique<Node>();
        node->name = Name(Between(4, 16)) + kExtensions[Between(0, 5)];
        // Sizes spread over many orders of magnitude, as in a photo or document archive.
        node->size =
            static_cast<std::uint64_t>(std::exp(std::uniform_real_distribution<>(0, 20)(random_)));
        return node;
    }

    std::mt19937_64 random_;
    double rate_;
    bool keepFolders_ = false;  // a chain stays a chain

public:
    void KeepFolders() { keepFolders_ = true; }

private:
    std::uint64_t serial_ = 0;
};

std::size_t Write(int parent, const Node& folder) {
    std::size_t written = 0;
    for (const auto& child : folder.children) {
        const char* name = child->name.c_str();
        if (child->isFolder) {
            if (mkdirat(parent, name, 0755) != 0) {
                std::perror(name);
                std::exit(1);
            }
            const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            written += 1 + Write(fd, *child);
            close(fd);
        } else {
            const int fd = openat(parent, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || ftruncate(fd, static_cast<off_t>(child->size)) != 0) {
                std::perror(name);
                std::exit(1);
            }
            close(fd);
            written += 1;
        }
    }
    return written;
}

std::size_t WriteTree(const char* path, const Node& root) {
    if (mkdir(path, 0755) != 0) {
        std::perror(path);
        std::exit(1);
    }
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::size_t written = Write(fd, root);
    close(fd);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 1;
    double rate = 0.01;
    std::string shape = "realistic";
    int arg = 1;
    for (; arg + 1 < argc && argv[arg][0] == '-'; arg += 2) {
        if (std::strcmp(argv[arg], "--seed") == 0) {
            seed = std::strtoull(argv[arg + 1], nullptr, 10);
        } else if (std::strcmp(argv[arg], "--rate") == 0) {
            rate = std::strtod(argv[arg + 1], nullptr);
        } else if (std::strcmp(argv[arg], "--shape") == 0) {
            shape = argv[arg + 1];
        } else {
            break;
        }
    }
    if (argc - arg != 3) {
        std::fprintf(stderr,
                     "usage: parvex-make-trees [--seed S] [--rate R] [--shape SHAPE] ENTRIES "
                     "PRIMARY SECONDARY\n");
        return 2;
    }
    Generator generator(seed, rate);
    const std::size_t entries = std::strtoull(argv[arg], nullptr, 10);
    std::unique_ptr<Node> primary, secondary;
    if (shape == "realistic") {
        primary = generator.Realistic(entries);
    } else if (shape == "wide") {
        primary = generator.Wide(entries);
    } else if (shape == "chain") {
        primary = generator.Chain(entries);
        generator.KeepFolders();
    } else if (shape == "chain-bare" || shape == "chain-siblings") {
        primary = generator.BareChain(entries, shape == "chain-siblings");
        generator.KeepFolders();
    } else if (shape == "disjoint") {
        primary = generator.Realistic(entries);
        secondary = generator.Realistic(entries);  // fresh names: nothing in common
    } else if (shape == "lopsided") {
        primary = generator.Realistic(entries);
        secondary = std::make_unique<Node>();
        secondary->isFolder = true;
    } else if (shape == "lopsided-10") {
        primary = generator.Realistic(entries);
        secondary = generator.Sample(*primary, 0.1);
        if (!secondary) {
            secondary = std::make_unique<Node>();
            secondary->isFolder = true;
        }
    } else if (shape == "wide-empty") {
        primary = generator.Wide(entries);
        secondary = std::make_unique<Node>();
        secondary->isFolder = true;
    } else {
        std::fprintf(stderr, "parvex-make-trees: unknown shape '%s'\n", shape.c_str());
        return 2;
    }
    if (!secondary) {
        secondary = generator.Perturbed(*primary);
    }
    const std::size_t a = WriteTree(argv[arg + 1], *primary);
    const std::size_t b = WriteTree(argv[arg + 2], *secondary);
    std::printf("%zu entries in %s, %zu in %s\n", a, argv[arg + 1], b, argv[arg + 2]);
    return 0;
}
