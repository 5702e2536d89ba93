#pragma once

namespace parvex::fs {

// Raises the soft limit of open descriptors to the hard limit, at start: a walk keeps more
// folders open and reopens fewer. It stays right at any limit; this only makes it quicker.
// Nothing to raise on Windows, where handles have no such limit.
void RaiseDescriptorLimit();

}  // namespace parvex::fs
