#pragma once

#include <string>

namespace parvex {

// The desktop's file manager, as the dialogs ask for it. Folders are native paths (bytes).
class Shell {
public:
    virtual ~Shell() = default;
    // Asks the file manager to show `folder`; does not wait, reports nothing.
    virtual void Explore(const std::string& folder) = 0;
};

// The real one: a local-file URL handed to the desktop, never a command line.
Shell& DesktopShell();

}  // namespace parvex
