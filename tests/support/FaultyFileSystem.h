#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/FileSystem.h"

namespace parvex::test {

// The operations a test can make fail, whoever the tests run as (permission bits stop
// nothing for root, so tests cannot rely on them).
enum class Operation { OpenRoot, OpenChild, List, MakeFolder, CopyFile, SetFolderAttributes };

// Passes every operation to another file system, unless `fault` returns an errno for it.
// The name is the path for OpenRoot, the entry's name for the others, and empty for List and
// SetFolderAttributes.
class FaultyFileSystem final : public FileSystem {
public:
    using Fault = std::function<int(Operation operation, std::string_view name)>;

    FaultyFileSystem(FileSystem& inner, Fault fault) : inner_(inner), fault_(std::move(fault)) {}

    int OpenRoot(const std::string& path, OpenFolder& out) override {
        const int error = fault_(Operation::OpenRoot, path);
        return error ? error : inner_.OpenRoot(path, out);
    }
    int OpenChild(const OpenFolder& parent, std::string_view name, OpenFolder& out) override {
        const int error = fault_(Operation::OpenChild, name);
        return error ? error : inner_.OpenChild(parent, name, out);
    }
    int List(const OpenFolder& folder, const NameFilter& filter, EntrySink& sink) override {
        const int error = fault_(Operation::List, {});
        return error ? error : inner_.List(folder, filter, sink);
    }
    void Close(OpenFolder& folder) override { inner_.Close(folder); }
    int MakeFolder(const OpenFolder& parent, std::string_view name) override {
        const int error = fault_(Operation::MakeFolder, name);
        return error ? error : inner_.MakeFolder(parent, name);
    }
    int CopyFile(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                 std::string_view toName, CopyMode mode) override {
        const int error = fault_(Operation::CopyFile, name);
        return error ? error : inner_.CopyFile(from, name, to, toName, mode);
    }
    int SetFolderAttributes(const OpenFolder& folder, const FolderAttributes& attributes) override {
        const int error = fault_(Operation::SetFolderAttributes, {});
        return error ? error : inner_.SetFolderAttributes(folder, attributes);
    }

private:
    FileSystem& inner_;
    Fault fault_;
};

}  // namespace parvex::test
