#pragma once

#include <string>
#include <vector>

#include "platform/shell/Shell.h"

namespace parvex::test {

// Stands in for the file manager and notes every folder it is asked to show.
class RecordingShell final : public Shell {
public:
    void Explore(const std::string& folder) override { folders.push_back(folder); }
    std::vector<std::string> folders;
};

}  // namespace parvex::test
