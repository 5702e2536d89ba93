#pragma once

#include <string>

namespace parvex {

// The desktop's file manager, as the dialogs ask for it. Folders are native paths (bytes).
class Shell {
public:
    virtual ~Shell() = default;
    // Asks the file manager to show `folder`, without waiting for it. False when the request
    // could not be made: no such folder, or no file manager to ask.
    virtual bool Explore(const std::string& folder) = 0;
};

// The real one: a local-file URL handed to the desktop, never a command line.
Shell& DesktopShell();

}  // namespace parvex
