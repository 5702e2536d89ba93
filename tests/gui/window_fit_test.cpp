// The main dialog on screens of several sizes (screens.json puts them side by side): it never
// grows past the screen it opens on, every control stays on that screen and shows its caption
// whole, and on a screen with room it keeps the size its dialog units give.

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QtTest>

#include "app/ParvexDlg.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resources.h"
#include "res/resource.h"

using namespace parvex;

namespace {

QScreen* Screen(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    qFatal("no screen %s: run with QT_QPA_PLATFORM=offscreen:configfile=screens.json",
           qPrintable(name));
}

// The dialog's controls: its direct child widgets.
QList<QWidget*> Controls(const QDialog& dlg) {
    return dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// Whether the widget's caption shows whole: a button's text inside its frame, a label's text,
// an edit box's line of text.
bool CaptionWhole(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect inside =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return text.width() <= inside.width() && text.height() <= inside.height();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QSize text = label->fontMetrics().size(0, label->text());
        return text.width() <= label->width() && text.height() <= label->height();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->minimumSizeHint().height() <= edit->height();
    }
    return true;
}

// Every control inside the dialog and on `room`, none over another, each caption whole.
void CheckControls(const QDialog& dlg, const QRect& room) {
    const QList<QWidget*> controls = Controls(dlg);
    QCOMPARE(controls.size(), ParvexTemplate().controls.size());
    for (const QWidget* control : controls) {
        const QString name = control->objectName() + " " + control->metaObject()->className();
        QVERIFY2(dlg.rect().contains(control->geometry()), qPrintable(name));
        QVERIFY2(room.contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())),
                 qPrintable(name));
        QVERIFY2(CaptionWhole(control), qPrintable(name));
        for (const QWidget* other : controls) {
            QVERIFY2(other == control || !control->geometry().intersects(other->geometry()),
                     qPrintable(name + " overlaps " + other->objectName()));
        }
    }
}

// Dialog units to pixels from the font alone: x · average character width / 4, y · height / 8.
struct FontUnits {
    explicit FontUnits(const QFont& font) : metrics(font) {}
    int X(int units) const {
        const int letters =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        return (units * ((letters / 26 + 1) / 2) + 2) / 4;
    }
    int Y(int units) const { return (units * metrics.height() + 4) / 8; }
    QFontMetrics metrics;
};

}  // namespace

class WindowFitTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithinItsScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("roomToSpare");
        QTest::newRow("2560 x 1440") << "large" << true;
        QTest::newRow("1280 x 800") << "1280x800" << false;
        QTest::newRow("1024 x 768") << "1024x768" << false;
        QTest::newRow("800 x 600") << "800x600" << false;
    }
    // With several screens a dialog opens on the one under the mouse pointer.
    void opensWithinItsScreen() {
        QFETCH(QString, screen);
        QFETCH(bool, roomToSpare);
        QScreen* target = Screen(screen);
        QCursor::setPos(target->geometry().center());
        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        QCOMPARE(dlg.screen(), target);
        const QRect room = target->availableGeometry();
        QVERIFY2(room.contains(dlg.frameGeometry()), qPrintable(QString("%1 x %2 at %3, %4")
                                                                    .arg(dlg.width())
                                                                    .arg(dlg.height())
                                                                    .arg(dlg.x())
                                                                    .arg(dlg.y())));
        CheckControls(dlg, room);
        const FontUnits units(QApplication::font(&dlg));
        const QSize natural(units.X(ParvexTemplate().cx), units.Y(ParvexTemplate().cy));
        if (roomToSpare) {
            QCOMPARE(dlg.size(), natural);
            QCOMPARE(dlg.font(), QApplication::font(&dlg));
            QCOMPARE(dlg.GetControl(IDC_COPY)->geometry(),
                     QRect(units.X(683), units.Y(419), units.X(50), units.Y(14)));
        } else {
            // Each axis keeps its size or shrinks to the room, never further.
            QVERIFY(dlg.width() == natural.width() || dlg.width() >= room.width() * 9 / 10);
            QVERIFY(dlg.height() == natural.height() || dlg.height() >= room.height() * 9 / 10);
            QVERIFY(dlg.size() != natural);
        }
        // The columns share the narrower list.
        CRect client;
        dlg.m_resultsList.GetClientRect(&client);
        QCOMPARE(dlg.m_resultsList.GetView()->header()->sectionSize(0), client.Width() / 2);
    }

    // A place given after the dialog was made (the one of the last run) on another screen: the
    // dialog is fitted to that screen when it shows, its columns keep their shares, and a place
    // that would put part of it off the screen is moved in.
    void aPlaceOnAnotherScreenIsFittedThere_data() {
        QTest::addColumn<QString>("madeOn");
        QTest::addColumn<QString>("placedOn");
        QTest::newRow("a smaller screen") << "large"
                                          << "800x600";
        QTest::newRow("a larger screen") << "800x600"
                                         << "large";
    }
    void aPlaceOnAnotherScreenIsFittedThere() {
        QFETCH(QString, madeOn);
        QFETCH(QString, placedOn);
        QScreen* placed = Screen(placedOn);
        QCursor::setPos(Screen(madeOn)->geometry().center());
        CParvexDlg dlg;
        dlg.Create();
        dlg.move(placed->geometry().topLeft() + QPoint(300, 200));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        QCOMPARE(dlg.screen(), placed);
        const QRect room = placed->availableGeometry();
        QVERIFY(room.contains(dlg.frameGeometry()));
        CheckControls(dlg, room);
        const FontUnits units(QApplication::font(&dlg));
        const QSize natural(units.X(ParvexTemplate().cx), units.Y(ParvexTemplate().cy));
        QCOMPARE(dlg.size() == natural, placedOn == "large");
        QCOMPARE(dlg.font() == QApplication::font(&dlg), placedOn == "large");
        CRect client;
        dlg.m_resultsList.GetClientRect(&client);
        const QHeaderView* header = dlg.m_resultsList.GetView()->header();
        QVERIFY(qAbs(header->sectionSize(0) - client.Width() / 2) <= 1);
        QCOMPARE(header->sectionSize(1), header->sectionSize(0));
    }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
