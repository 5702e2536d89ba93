#pragma once

#include <QObject>
#include <QWidget>

namespace parvex {

// Tells a deliberate click on a button that stops what it started from a second click of the
// same gesture: a double click, or a click that bounces, comes within half a second of the
// click that started, as the input events' own times say.
class SecondClick final : public QObject {
public:
    static constexpr unsigned long kGraceMs = 500;

    explicit SecondClick(QWidget* button);

    // The press at hand is the one that started something.
    void Started() { started_ = last_; }
    // True when the press at hand is another one than the starting press, made within the
    // grace after it.
    bool TooSoon() const {
        return last_.serial != started_.serial && last_.serial != 0 && started_.serial != 0 &&
               last_.time - started_.time < kGraceMs;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        unsigned long serial = 0;  // 0: none yet
        unsigned long time = 0;    // the event's own time stamp, in milliseconds
    };
    Press last_, started_;
    unsigned long presses_ = 0;
};

}  // namespace parvex
