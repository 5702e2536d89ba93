#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/shell/Shell.h"

namespace parvex::test {

// Stands in for the file manager and notes every folder it is asked to show; it fails for the
// folders in `refused`.
class RecordingShell final : public Shell {
public:
    bool Explore(const std::string& folder) override {
        folders.push_back(folder);
        return std::find(refused.begin(), refused.end(), folder) == refused.end();
    }
    std::vector<std::string> folders;
    std::vector<std::string> refused;
};

}  // namespace parvex::test
