#pragma once

namespace parvex {

// Shows the wait cursor for its lifetime, also when a failure leaves the scope early.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace parvex
