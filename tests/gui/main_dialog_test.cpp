// The main dialog and the dialog layer under it: start state, layout, keys, system menu,
// failure handling and the report list.

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "app/AboutDlg.h"
#include "app/ParvexApp.h"
#include "app/ParvexDlg.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/RecordingMessages.h"

using namespace parvex;
using parvex::test::OnNextModal;

namespace {

// A dialog whose buttons fail, to see the standard failure handling at work.
class FailingDlg : public CDialog {
public:
    // Template is static, so it can be called before any part of the dialog is built.
    FailingDlg() : CDialog(Template()) {}
    void Throw() { throw std::runtime_error("the disk went away"); }
    void RunOutOfMemory() { throw std::bad_alloc(); }

protected:
    // The span only refers to the entries, so the array is static and outlives the call. Ids 1 and
    // 2 tie the handlers to the two buttons of the template.
    std::span<const MessageMapEntry> GetMessageMap() const override {
        static const MessageMapEntry map[] = {OnClicked(1, &FailingDlg::Throw),
                                              OnClicked(2, &FailingDlg::RunOutOfMemory)};
        return map;
    }

private:
    // Built on first use and kept until the program ends, so the reference stays valid for every
    // dialog made from it.
    static const DialogTemplate& Template() {
        static const DialogTemplate dialog{
            "Failing",
            100,
            40,
            {{1, ControlKind::PushButton, "Throw", 5, 5, 40, 14, WS_TABSTOP},
             {2, ControlKind::PushButton, "Memory", 50, 5, 40, 14, WS_TABSTOP}}};
        return dialog;
    }
};

// Finds a control and checks its type in one step. A missing control and one of another type both
// give null from the cast and end the program, so callers use the result without a check.
template <class Widget>
Widget* Item(const CDialog& dialog, int id) {
    auto* widget = qobject_cast<Widget*>(dialog.GetControl(id));
    if (!widget) {
        qFatal("control %d missing or of another kind", id);
    }
    return widget;
}

}  // namespace

class MainDialogTest : public QObject {
    Q_OBJECT

private slots:
    void startState() {
        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        // The focus check further down needs an active window, as no widget has the application's
        // focus before that.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));

        QCOMPARE(Item<QLineEdit>(dlg, IDC_PRIMARY)->text(), QString());
        QCOMPARE(Item<QLineEdit>(dlg, IDC_SECONDARY)->text(), QString());
        QCOMPARE(test::QStrings(dlg.m_ignoreList), QStringList{"Thumbs.db"});
        QCOMPARE(dlg.m_resultsList.GetItemCount(), 0);
        ListView* list = dlg.m_resultsList.GetView();
        QCOMPARE(list->model()->columnCount(), 2);
        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QString("On Primary"));
        QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QString("On Secondary"));
        // Nothing is selected in an empty list, so neither button has a row to act on.
        QVERIFY(!dlg.GetControl(IDC_COPY)->isEnabled());
        QVERIFY(!dlg.GetControl(IDC_EXPLORE)->isEnabled());
        // Focus arrives through events, so the comparison is repeated until it holds or time runs
        // out.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        QVERIFY(list->allColumnsShowFocus());  // a row is selected as a whole
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(!dlg.windowIcon().isNull());
    }

    // Both columns get half the client width, an odd pixel dropped; the width follows the
    // font, so two font sizes give both an odd and an even width.
    void columnsShareTheClientWidth() {
        const QFont original = QApplication::font();
        // Indexed by the width's remainder: element 0 stands for an even client width, element 1
        // for an odd one. The loop stops as soon as both have been seen.
        bool seen[2] = {false, false};
        for (int size = 7; size <= 14 && !(seen[0] && seen[1]); ++size) {
            QFont font = original;
            font.setPixelSize(size);
            // The font is set before the dialog is created, since the dialog takes its
            // measurements from it then.
            QApplication::setFont(font);
            CParvexDlg dlg;
            dlg.Create();
            CRect client;
            dlg.m_resultsList.GetClientRect(&client);
            const QHeaderView* header = dlg.m_resultsList.GetView()->header();
            // Integer division drops the odd pixel: widths of 300 and 301 both give two columns of
            // 150.
            QCOMPARE(header->sectionSize(0), client.Width() / 2);
            QCOMPARE(header->sectionSize(1), client.Width() / 2);
            seen[client.Width() % 2] = true;
        }
        // The font belongs to the whole application, so it is put back for the tests that follow.
        QApplication::setFont(original);
        QVERIFY2(seen[0] && seen[1], "no font size gave both an odd and an even width");
    }

    // Whatever the font, every control lies inside the fixed-size dialog, none covers another,
    // and Tab visits them in the template's order.
    void controlsFitWithoutOverlapInTabOrder() {
        CParvexDlg dlg;
        dlg.Create();
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());  // fixed size
        int checked = 0;
        QWidget* previous = nullptr;
        QSet<QWidget*> controls;
        // Collects the template's controls, so that the walk along the focus chain can tell them
        // from other widgets in it.
        for (const ControlTemplate& control : ParvexTemplate().controls) {
            controls.insert(dlg.GetControl(control.id));
        }
        // The focus chain may pass through widgets that are not in the template, so the walk skips
        // ahead to the next one that is. The chain is a ring, so the walk ends as long as it
        // contains one of them.
        const auto nextControl = [&](QWidget* from) {
            QWidget* next = from->nextInFocusChain();
            while (!controls.contains(next)) {
                next = next->nextInFocusChain();
            }
            return next;
        };
        for (const ControlTemplate& control : ParvexTemplate().controls) {
            // Entries with the id -1 are not checked one by one and take no part in the tab order.
            if (control.id == -1) {
                continue;
            }
            QWidget* widget = dlg.GetControl(control.id);
            QVERIFY(widget);
            // A child's geometry is given in its parent's coordinates, which is why it can be
            // compared with the dialog's own rectangle.
            QVERIFY2(dlg.rect().contains(widget->geometry()), qPrintable(widget->objectName()));
            // Each control is compared with every template entry. The entry itself is passed over
            // by its id, and an entry for which no widget is found counts as no overlap.
            for (const ControlTemplate& other : ParvexTemplate().controls) {
                QWidget* otherWidget = dlg.GetControl(other.id);
                QVERIFY2(
                    other.id == control.id || !otherWidget ||
                        !widget->geometry().intersects(otherWidget->geometry()),
                    qPrintable(widget->objectName() + " overlaps " + QString::number(other.id)));
            }
            if (previous) {
                // Comparing each control with its predecessor covers the whole order; the first
                // has none and is skipped.
                QCOMPARE(nextControl(previous), widget);  // tab order of the template
            }
            previous = widget;
            ++checked;
        }
        // Guards the loop itself: with an empty or shortened template the checks above would pass
        // without having looked at anything.
        QCOMPARE(checked, 9);
        QCOMPARE(Item<QPushButton>(dlg, IDC_START)->text(), QString("START"));
        QCOMPARE(Item<QPushButton>(dlg, IDC_IGNORE)->text(), QString("Ignore..."));
        for (QPushButton* button : dlg.findChildren<QPushButton*>()) {
            QVERIFY(!button->isDefault());
        }
        QStringList labels;
        for (QLabel* label : dlg.findChildren<QLabel*>()) {
            labels << label->text();
        }
        // Sorted, because the order in which the labels are found does not matter here.
        labels.sort();
        QCOMPARE(labels, (QStringList{"Primary", "Secondary"}));
    }

    // The offscreen screen is 800 x 800, which the main dialog nearly fills, so a small dialog
    // shows the centring on the screen, and the About box the centring over its owner, moved
    // away from the screen's centre.
    void dialogsAreCentred() {
        FailingDlg small;
        small.Create();
        small.show();
        QVERIFY(QTest::qWaitForWindowExposed(&small));
        const QPoint screenCentre = small.screen()->availableGeometry().center();
        // The sum of the horizontal and vertical distance may be up to 2 pixels, which leaves room
        // for rounding when sizes are halved.
        QVERIFY2((small.frameGeometry().center() - screenCentre).manhattanLength() <= 2,
                 "a dialog without an owner is not centred on its screen");

        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        CParvexApp app;
        app.m_pMainWnd = &dlg;
        dlg.move(-150, 10);
        QPoint aboutCentre;
        // The centre is taken while the box is still open; Escape then closes it so that the
        // command below can return.
        OnNextModal(&dlg, [&](QWidget* modal) {
            aboutCentre = modal->frameGeometry().center();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        dlg.SendSysCommand(0x0010);
        QVERIFY2((aboutCentre - dlg.frameGeometry().center()).manhattanLength() <= 2,
                 "the About box is not centred over the main dialog");
    }

    void controlsHaveSpokenNames() {
        CParvexDlg dlg;
        dlg.Create();
        // Asks the accessibility interface, as a screen reader would, and not the widget's own
        // properties. The list and the edit boxes have no caption, so their names must come from
        // elsewhere.
        const auto name = [&](int id) {
            return QAccessible::queryAccessibleInterface(dlg.GetControl(id))
                ->text(QAccessible::Name);
        };
        QCOMPARE(name(IDC_RESULTS), QString("Results"));
        QCOMPARE(name(IDC_PRIMARY), QString("Primary"));
        QCOMPARE(name(IDC_SECONDARY), QString("Secondary"));
        QCOMPARE(name(IDC_START), QString("START"));
        QCOMPARE(name(IDC_PICK_PRIMARY), QString("Pick..."));
        // Both picking buttons are named "Pick...", so the description is what tells them apart.
        QCOMPARE(dlg.GetControl(IDC_PICK_SECONDARY)->accessibleDescription(),
                 QString("Choose the Secondary folder"));
    }

    // Escape is pressed in the edit box and has to reach the dialog from there. The member stays
    // empty, since the typed text is not carried over when the dialog is cancelled.
    void escapeEndsWithoutTakingTheTexts() {
        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        Item<QLineEdit>(dlg, IDC_PRIMARY)->setText("/typed/p");
        QTest::keyClick(dlg.GetControl(IDC_PRIMARY), Qt::Key_Escape);
        QCOMPARE(dlg.result(), IDCANCEL);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.m_primaryRoot, QString());
    }

    void closeBoxCancels() {
        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        dlg.close();
        QCOMPARE(dlg.result(), IDCANCEL);
    }

    // The dialog's own menu offers "About Parvex...", which shows the About box; the dialog
    // stays.
    void aboutBoxFromTheDialogsMenu() {
        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        QStringList items;
        // Set up before the key press, because the menu may hold control until it closes. The
        // callback collects the items and closes the menu without choosing one.
        test::OnNextPopup(&dlg, [&](QWidget* popup) {
            for (QAction* action : popup->actions()) {
                items << action->text().remove('&');  // the key letter's mark
            }
            popup->close();
        });
        QTest::keyClick(&dlg, Qt::Key_Space, Qt::AltModifier);
        QVERIFY2(items.contains("About Parvex..."), qPrintable(items.join(", ")));

        QString seenTitle;
        QStringList seenTexts;
        // The texts are copied out while the box exists and compared after it has closed.
        OnNextModal(&dlg, [&](QWidget* modal) {
            seenTitle = modal->windowTitle();
            for (QLabel* label : modal->findChildren<QLabel*>()) {
                seenTexts << label->text();
            }
            QTest::keyClick(modal, Qt::Key_Return);  // its OK is the default
        });
        dlg.SendSysCommand(IDM_ABOUTBOX);  // what choosing the item sends
        QCOMPARE(seenTitle, QString("About Parvex"));
        QVERIFY(seenTexts.contains("Parvex Version 1.1"));
        QVERIFY(dlg.isVisible());
    }

    // The system menu's close command must end the dialog with the same result as the close box,
    // and hide it.
    void systemMenuCloseCancels() {
        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        dlg.SendSysCommand(SC_CLOSE);
        QCOMPARE(dlg.result(), IDCANCEL);
        QVERIFY(!dlg.isVisible());
    }

    void aFailingHandlerShowsAMessageAndTheDialogRuns() {
        // Declared before the dialog, so it is destroyed after it and the dialog's sink stays
        // valid throughout. Recording the messages also means that no box waits for an answer.
        test::RecordingMessages messages;
        FailingDlg dlg;
        dlg.SetMessageSink(messages);
        dlg.Create();
        dlg.show();
        // The exceptions have to be caught before they reach Qt, whose event handling does not
        // support them passing through. The second click also shows that the dialog still works
        // after the first failure.
        QTest::mouseClick(dlg.GetControl(1), Qt::LeftButton);
        QTest::mouseClick(dlg.GetControl(2), Qt::LeftButton);
        // A runtime_error is shown with its own text, while running out of memory gets a fixed
        // one.
        QCOMPARE(messages.shown, (QStringList{"the disk went away", "Out of memory."}));
        QCOMPARE(messages.captions,
                 (QStringList{QString(AfxGetAppName()), QString(AfxGetAppName())}));
        QVERIFY(dlg.isVisible());
    }

    void realMessageBoxHasOneOkButtonAndTheAppName() {
        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        QString title, text;
        int buttons = 0;
        // MessageBox waits until the box is closed, so the callback both reads the box and accepts
        // it.
        OnNextModal(&dlg, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            title = box->windowTitle();
            text = box->text();
            buttons = box->buttons().size();
            QVERIFY(box->icon() == QMessageBox::NoIcon);
            box->accept();
        });
        dlg.MessageBox("File copy failed");
        QCOMPARE(text, QString("File copy failed"));
        QCOMPARE(title, AfxGetAppName());
        QCOMPARE(buttons, 1);
    }

    // Goes through the list control's calls in sequence on one list, each step relying on the
    // state the one before left. The million rows make any step that is slow per row noticeable.
    void listSelectionAndNotificationsWithManyRows() {
        CParvexDlg dlg;
        dlg.Create();
        dlg.show();
        CListCtrl& list = dlg.m_resultsList;
        constexpr int kRows = 1000000;
        for (int row = 0; row < kRows; ++row) {
            list.InsertItem(row, QString::number(row));
            // Item data alternates between 0 and 1, so the last row, 999999, must hold 1.
            list.SetItem(row, 0, LVIF_PARAM, {}, row % 2);
        }
        QCOMPARE(list.GetItemCount(), kRows);
        QCOMPARE(list.GetItemText(kRows - 1, 0), QString::number(kRows - 1));
        QCOMPARE(list.GetItemData(kRows - 1), LPARAM{1});
        // A search from -1 begins at the first row, and -1 as the result means that no row is
        // selected.
        QCOMPARE(list.GetNextItem(-1, LVNI_SELECTED), -1);

        QSignalSpy changes(list.GetView(), &ListView::Notify);
        // The higher row is selected first on purpose: the search below must return 70 and then
        // 900000, in row order and not in the order of selection. The starting row is not part of
        // its own search.
        list.SetItemState(900000, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(70, LVIS_SELECTED, LVIS_SELECTED);
        // One notification for each selected row, the last of them naming row 70.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.last().at(0).value<NMLISTVIEW>().iItem, 70);
        QCOMPARE(list.GetNextItem(-1, LVNI_SELECTED), 70);
        QCOMPARE(list.GetNextItem(70, LVNI_SELECTED), 900000);
        QCOMPARE(list.GetSelectedCount(), 2u);
        QVERIFY(dlg.GetControl(IDC_EXPLORE)->isEnabled());  // the dialog heard about it

        list.GetView()->selectAll();
        QCOMPARE(list.GetSelectedCount(), static_cast<UINT>(kRows));
        // State 0 under the selection mask deselects row 0 and leaves the others selected, so the
        // next selected row is 1.
        list.SetItemState(0, 0, LVIS_SELECTED);
        QCOMPARE(list.GetNextItem(-1, LVNI_SELECTED), 1);
        list.GetView()->clearSelection();
        QVERIFY(!dlg.GetControl(IDC_COPY)->isEnabled());

        // The rows below move up by one, so the row with the text "6" is now at index 5.
        QVERIFY(list.DeleteItem(5));
        QCOMPARE(list.GetItemText(5, 0), QString("6"));
        QVERIFY(list.DeleteAllItems());
        QCOMPARE(list.GetItemCount(), 0);
    }

    void singleSelectionAndNoHeaderStyles() {
        // The two list styles must turn into Qt's single selection and a hidden header. WS_TABSTOP
        // has no part in this check.
        static const DialogTemplate names{"Names",
                                          100,
                                          100,
                                          {{7, ControlKind::ListView, "", 2, 2, 90, 90,
                                            LVS_SINGLESEL | LVS_NOCOLUMNHEADER | WS_TABSTOP}}};
        CDialog dlg(names);
        dlg.Create();
        auto* view = Item<ListView>(dlg, 7);
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(view->header()->isHidden());
    }

    // The list's model keeps Qt's rules through every operation the dialogs use.
    void listModelKeepsTheModelRules() {
        CParvexDlg dlg;
        dlg.Create();
        CListCtrl& list = dlg.m_resultsList;
        // The tester watches the model's signals and contents for the rest of the test and reports
        // a broken rule as a test failure. That is why most steps below need no check of their
        // own.
        QAbstractItemModelTester tester(list.GetView()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int row = 0; row < 50; ++row) {
            list.InsertItem(row, QString::number(row));
            list.SetItemText(row, 1, "message");
            list.SetItem(row, 0, LVIF_PARAM, {}, row % 2);
        }
        // Inserted at 10, this row moves to 9 once row 3, a selected one, is deleted above it.
        list.InsertItem(10, "inserted in the middle");
        list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
        list.DeleteItem(3);
        QCOMPARE(list.GetItemText(9, 0), QString("inserted in the middle"));
        // Both columns are replaced while the rows stay, so for a moment the model has rows but no
        // columns. That state has to follow the rules as well.
        list.DeleteColumn(1);
        list.DeleteColumn(0);
        list.InsertColumn(0, "On Primary (1 files)", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "On Secondary (2 files)", LVCFMT_LEFT, 100);
        list.DeleteAllItems();
        QCOMPARE(list.GetItemCount(), 0);
    }

    // A list of records keeps Qt's rules too, and each row keeps its record through the
    // changes around it: rows removed and inserted, item data set on a record's row.
    void listOfRecordsKeepsEachRowsRecord() {
        // Computes each text from the record and column numbers, such as "4/0" for record 4 in
        // column 0, so a row that shows the wrong record gives itself away.
        struct Numbered final : ListRecords {
            std::size_t Count() const override { return 1000; }
            CString Text(std::size_t record, int column) const override {
                return QString("%1/%2").arg(record).arg(column);
            }
            LPARAM Data(std::size_t record) const override { return record % 2; }
        };
        CParvexDlg dlg;
        dlg.Create();
        CListCtrl& list = dlg.m_resultsList;
        QAbstractItemModelTester tester(list.GetView()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // This row must disappear when the records are handed over: the count is then 1000 and not
        // 1001.
        list.InsertItem(0, "an earlier row");
        // Ownership of the records passes to the list, which asks them for texts and data from
        // then on.
        list.SetItemRecords(std::make_unique<Numbered>());
        QCOMPARE(list.GetItemCount(), 1000);
        QCOMPARE(list.GetItemText(999, 1), QString("999/1"));
        QCOMPARE(list.GetItemData(999), LPARAM{1});
        QCOMPARE(list.GetItemRecord(999), 999LL);

        // Without record 3 the rows from 2 on hold records 2, 4, 5, 6 and 7. The new row at 5
        // pushes 6 and 7 down, so record 7 is at row 7.
        QVERIFY(list.DeleteItem(3));
        list.InsertItem(5, "a row of text");
        QVERIFY(list.SetItem(7, 0, LVIF_PARAM, {}, 42));
        // A record's row takes new item data but refuses new text, and still shows "7/0"
        // afterwards.
        QVERIFY(!list.SetItemText(7, 0, "a record's texts are its own"));
        // Rows 2 to 7 with their text and record number; -1 marks a row that has no record behind
        // it.
        const std::vector<std::pair<QString, long long>> expected = {
            {"2/0", 2}, {"4/0", 4}, {"5/0", 5}, {"a row of text", -1}, {"6/0", 6}, {"7/0", 7}};
        for (int row = 2; row < 8; ++row) {
            QCOMPARE(list.GetItemText(row, 0), expected[row - 2].first);
            QCOMPARE(list.GetItemRecord(row), expected[row - 2].second);
        }
        // The value set on the row wins over the record's own, which would be 1. Row 6 was left
        // alone and still gives record 6's value, 0.
        QCOMPARE(list.GetItemData(7), LPARAM{42});
        QCOMPARE(list.GetItemData(6), LPARAM{0});
        QCOMPARE(list.GetItemCount(), 1000);

        list.DeleteAllItems();
        QCOMPARE(list.GetItemCount(), 0);
        // Removing the rows also lets go of the records, so the list no longer refers to any.
        QVERIFY(list.GetItemRecords() == nullptr);
    }
};

QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
