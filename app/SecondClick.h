#pragma once

#include "platform/ui/Win.h"

namespace parvex {

// Tells a deliberate click on a button that stops what it started from a second click of the
// same gesture: a double click, or a click that bounces, comes within half a second of the
// click that started, as the input messages' own times say.
class SecondClick {
public:
    static constexpr LONG kGraceMs = 500;

    // The input message at `time` started something.
    void Started(LONG time) {
        started_ = time;
        startedOnce_ = true;
    }
    // True when the input message at `time` comes within the grace after the start.
    bool TooSoon(LONG time) const {
        return startedOnce_ && time - started_ >= 0 && time - started_ < kGraceMs;
    }

private:
    LONG started_ = 0;
    bool startedOnce_ = false;
};

}  // namespace parvex
