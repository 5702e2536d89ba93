// START fills the results list from a comparison of real folders; Explore opens the folders
// of the first selected row; the selection enables the action buttons.

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>
#include <algorithm>
#include <cerrno>

#include "app/ParvexDlg.h"
#include "platform/fs/PosixFileSystem.h"
#include "res/resource.h"
#include "tests/gui/DialogDriver.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ExampleTrees.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempTree.h"

using namespace parvex;
using parvex::test::Dialog;
using parvex::test::MakeExampleTrees;
using parvex::test::Q;
using parvex::test::Row;
using parvex::test::Rows;
using parvex::test::TempTree;

// Drives the real dialog and checks what a user gets back: result rows, captions, button states,
// messages and the folders sent to the file manager. A slot builds what it needs as locals, the
// temporary tree before the dialog, so the tree is still on disk while the dialog is torn down.
// Tests of the comparison go through Start, which returns after the run has ended; tests of
// selection and Explore mostly put rows straight into the list with ShowRows. A bare click or key
// press that begins a run must be followed by WaitForRun before anything is checked. Qt Test calls
// a slot once for each row of its matching _data slot.
class ResultsTest : public QObject {
    Q_OBJECT

private slots:
    void startShowsTheExampleTrees() {
        TempTree t;
        MakeExampleTrees(t);
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));

        // The rows are sorted on a copy, so this check does not depend on the order in which the
        // run lists them.
        std::vector<Row> rows = Rows(d.dlg.m_resultsList);
        std::sort(rows.begin(), rows.end());
        // A row is the Primary column, the Secondary column and the side the entry was found on: 0
        // for Primary, 1 for Secondary. The path stands in the column of its own side and the
        // message in the other, so b.txt with side 1 exists only on Secondary. A size difference
        // gives one row, with the path under Primary.
        const std::vector<Row> expected = {
            {"!! File missing", "b.txt", 1},
            {"!! File missing", "docs/r3.doc", 1},
            {"!! Folder missing (contains 1 items)", "docs/new", 1},
            {"!! Folder missing (contains 2 items)", "music", 1},
            {"a.txt", "!! Exists, different size", 0},
            {"docs/old", "!! Folder missing (contains 1 items)", 0},
            {"docs/r2.doc", "!! File missing", 0},
            {"pics", "!! Folder missing (contains 1 items)", 0},
        };
        QCOMPARE(rows, expected);
        QCOMPARE(d.Caption(0), QString("On Primary (5 files)"));
        QCOMPARE(d.Caption(1), QString("On Secondary (7 files)"));
        CRect client;
        d.dlg.m_resultsList.GetClientRect(&client);
        // The second column takes half of the client width, rounded down as integer division does,
        // so an odd width still compares equal.
        QCOMPARE(d.dlg.m_resultsList.GetView()->header()->sectionSize(1), client.Width() / 2);
        QVERIFY(QApplication::overrideCursor() == nullptr);  // the wait cursor is gone

        // Unchanged trees, pressed again: the same rows in the same order.
        const std::vector<Row> first = Rows(d.dlg.m_resultsList);
        // A plain click leaves the root edits as they are, so this run repeats the first one. The
        // rows are compared unsorted here, because their order is part of what must stay the same.
        QTest::mouseClick(d.dlg.GetControl(IDC_START), Qt::LeftButton);
        d.WaitForRun();
        QCOMPARE(Rows(d.dlg.m_resultsList), first);
    }

    // A run that found nothing says so, unlike a list never filled.
    void identicalTreesGiveNoRowsButCountedCaptions() {
        TempTree t;
        t.File("p/one", 1);
        Dialog d;
        // Before any run the description is empty, which is what sets an unfilled list apart from
        // a run that found no differences.
        QCOMPARE(d.dlg.m_resultsList.GetView()->accessibleDescription(), QString());
        // A row is put in first, so that the count of 0 below shows that START cleared the list
        // and not that it was empty all along.
        d.ShowRows("/p", "/s", {{"stale", Side::Primary}});
        // The same folder serves as both roots, so the two sides cannot differ.
        d.Start(Q(t / "p"), Q(t / "p"));
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 0);
        QCOMPARE(d.Caption(0), QString("On Primary (1 files)"));
        QCOMPARE(d.Caption(1), QString("On Secondary (1 files)"));
        QCOMPARE(d.dlg.m_resultsList.GetView()->accessibleDescription(), QString("No differences"));
        t.File("p/two", 1);
        d.Start(Q(t / "p"), Q(t / "p"));
        QCOMPARE(d.dlg.m_resultsList.GetView()->accessibleDescription(), QString("No differences"));
        // The Primary side now holds one and two and the new Secondary side only one, so two is a
        // difference and the "No differences" text must go away again.
        t.File("s/one", 1);
        d.Start(Q(t / "p"), Q(t / "s"));
        QVERIFY(d.dlg.m_resultsList.GetItemCount() > 0);
        QCOMPARE(d.dlg.m_resultsList.GetView()->accessibleDescription(), QString());
    }

    // What could not be listed is told in words after START; the rows stay as they are.
    void failuresAreToldAfterStart_data() {
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<bool>("lockSubfolder");
        QTest::addColumn<QStringList>("phrases");
        // The test body makes only p and s, so the names missing and gone lead to roots that do
        // not exist and fail to open with the system's own error text.
        QTest::newRow("missing Primary root")
            << "missing"
            << "s" << false
            << QStringList{"The Primary root", "could not be opened: No such file or directory",
                           "Everything on the Secondary side is shown as missing"};
        QTest::newRow("both roots missing")
            << "missing"
            << "gone" << false
            << QStringList{"The Primary root", "The Secondary root", "Nothing was compared."};
        // The fault is matched by name alone and both trees hold a folder called locked, which is
        // why the message counts 2 folders.
        QTest::newRow("unreadable subfolder")
            << "p"
            << "s" << true
            << QStringList{"2 folders could not be read", "/p/locked': Permission denied",
                           "shown as missing on the other side"};
    }
    void failuresAreToldAfterStart() {
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        QFETCH(bool, lockSubfolder);
        QFETCH(QStringList, phrases);
        TempTree t;
        t.File("p/locked/inside", 1);
        t.File("s/locked/inside", 1);
        // The callback is asked before an operation and answers with the errno to fail with, or 0
        // to let it through. Failing with EACCES here, instead of changing permissions on disk,
        // gives the same result when the tests run as root, whom permission bits do not stop.
        test::FaultyFileSystem faulty(
            fs::SystemFileSystem(), [&](test::Operation operation, std::string_view name) {
                return lockSubfolder && operation == test::Operation::OpenChild && name == "locked"
                           ? EACCES
                           : 0;
            });
        // Declared after the faulty file system, the dialog is destroyed before it and never
        // outlives what it was told to read from.
        Dialog d;
        d.dlg.SetFileSystem(faulty);
        d.Start(Q(t / primary.toStdString()), Q(t / secondary.toStdString()));
        // A failed QCOMPARE returns from the slot, so the calls to first() below are not reached
        // with an empty list.
        QCOMPARE(d.messages.shown.size(), 1);
        for (const QString& phrase : phrases) {
            QVERIFY2(d.messages.shown.first().contains(phrase),
                     qPrintable(d.messages.shown.first()));
        }
    }

    // An empty root is no folder at all, and the window says so in those words.
    void emptyRootSaysNoFolderGiven() {
        TempTree t;
        t.File("s/a", 1);
        Dialog d;
        d.Start("", Q(t / "s"));
        QCOMPARE(d.messages.shown.size(), 1);
        QVERIFY2(d.messages.shown.first().startsWith("No Primary folder given."),
                 qPrintable(d.messages.shown.first()));
    }

    // A backup kept inside the folder it backs up, or the reverse: START says so, and the
    // inner root is neither content nor a missing folder of the outer one.
    void nestedRootsLeaveTheInnerOneOut_data() {
        QTest::addColumn<bool>("secondaryInside");
        QTest::newRow("Secondary inside Primary") << true;
        QTest::newRow("Primary inside Secondary") << false;
    }
    void nestedRootsLeaveTheInnerOneOut() {
        QFETCH(bool, secondaryInside);
        TempTree t;
        t.File("photos/a.jpg", 1);
        t.File("photos/b.jpg", 2);
        t.File("photos/2024/backup/a.jpg", 1);
        const QString outer = Q(t / "photos"), inner = Q(t / "photos/2024/backup");
        Dialog d;
        // Only the order of the two roots changes between the data rows; the tree is the same, so
        // both directions must give mirrored results.
        d.Start(secondaryInside ? outer : inner, secondaryInside ? inner : outer);
        const QString innerSide = secondaryInside ? "Secondary" : "Primary";
        QCOMPARE(d.messages.shown,
                 QStringList{"The " + innerSide + " root lies inside the " +
                             (secondaryInside ? "Primary" : "Secondary") +
                             " root, as '2024/backup'. It is left out of the " +
                             (secondaryInside ? "Primary" : "Secondary") + " side."});
        // Only b.jpg differs; 2024 holds nothing else, so it is an empty missing folder.
        const LPARAM side = secondaryInside ? 0 : 1;
        // Puts the path in the outer root's column and the message in the inner one's. For b.jpg
        // that is {"b.jpg", "!! File missing", 0} with Secondary inside, and {"!! File missing",
        // "b.jpg", 1} the other way round.
        const auto row = [&](const QString& path, const QString& message) {
            return secondaryInside ? test::Row{path, message, side}
                                   : test::Row{message, path, side};
        };
        std::vector<test::Row> expected = {row("b.jpg", "!! File missing"),
                                           row("2024", "!! Folder missing (contains 0 items)")};
        std::vector<test::Row> rows = test::Rows(d.dlg.m_resultsList);
        std::sort(rows.begin(), rows.end());
        // The first column holds paths in one direction and messages in the other, so no single
        // written order would suit both; the expected rows are sorted the same way as the real
        // ones.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(rows, expected);
    }

    void enterInARootRunsStart() {
        TempTree t;
        t.File("p/a", 1);
        t.Folder("s");
        Dialog d;
        d.Edit(IDC_PRIMARY)->setText(Q(t / "p"));
        d.Edit(IDC_SECONDARY)->setText(Q(t / "s"));
        // Return is also the key that can end a dialog, so the test checks both that the run took
        // place, with its one row for a, and that the window is still open.
        QTest::keyClick(d.Edit(IDC_SECONDARY), Qt::Key_Return);
        d.WaitForRun();
        QVERIFY(d.dlg.isVisible());
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 1);
    }

    void altSpaceOpensTheMenuWhereverTheFocusIs() {
        Dialog d;
        for (const int id : {IDC_PRIMARY, IDC_START, IDC_RESULTS}) {
            QStringList items;
            // The handler must be in place before the key press that opens the menu. It notes the
            // entries and then closes the menu, so that the loop can go on to the next control.
            test::OnNextPopup(&d.dlg, [&](QWidget* popup) {
                for (QAction* action : popup->actions()) {
                    items << action->text();
                }
                popup->close();
            });
            d.dlg.GetControl(id)->setFocus();
            QTest::keyClick(d.dlg.GetControl(id), Qt::Key_Space, Qt::AltModifier);
            QVERIFY2(items.contains("Close"), qPrintable(QString::number(id)));
            // The space must open the menu and not be typed into the edit box as well.
            QCOMPARE(d.Edit(IDC_PRIMARY)->text(), QString());
            QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 0);  // START was not pressed
        }
    }

    void startLeavesNoSelectionAndDisablesTheActions() {
        TempTree t;
        t.File("p/a", 1);
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        // The selection and the enabled Copy button are set up first, so the checks after the
        // second run show a change. That run finds the same single row again, and the row must
        // come back unselected.
        d.Select(0);
        QVERIFY(d.dlg.GetControl(IDC_COPY)->isEnabled());
        d.Start(Q(t / "p"), Q(t / "s"));
        // GetNextItem searches from the item after the given one, so -1 starts at the top, and a
        // result of -1 means that no row is selected.
        QCOMPARE(d.dlg.m_resultsList.GetNextItem(-1, LVNI_SELECTED), -1);
        QVERIFY(!d.dlg.GetControl(IDC_COPY)->isEnabled());
        QVERIFY(!d.dlg.GetControl(IDC_EXPLORE)->isEnabled());
    }

    void unlistableRootCountsZero() {
        TempTree t;
        t.File("s/f", 1);
        t.Folder("s/empty");
        Dialog d;
        d.Start(Q(t / "missing"), Q(t / "s"));
        std::vector<Row> rows = Rows(d.dlg.m_resultsList);
        std::sort(rows.begin(), rows.end());
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // between the macro's arguments.
        QCOMPARE(rows, (std::vector<Row>{{"!! File missing", "f", 1},
                                         {"!! Folder missing (contains 0 items)", "empty", 1}}));
        QCOMPARE(d.Caption(0), QString("On Primary (0 files)"));
    }

    // Names that differ only in bytes that are not UTF-8, or that hold a newline, are shown
    // apart on one line; the actions get the exact bytes back.
    void oddNamesAreToldApartAndActedOnExactly() {
        TempTree t;
        t.File("p/caf\xe9.txt", 1);
        // The bytes E8 and E9 are not valid UTF-8 here; a plain decoding would turn both into the
        // same replacement character and the two files would look alike.
        t.File("p/caf\xe8.txt", 1);
        t.File("p/new\nline", 1);
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        QStringList shown;
        for (const test::Row& row : test::Rows(d.dlg.m_resultsList)) {
            shown << row.primary;
        }
        shown.sort();
        QCOMPARE(shown, (QStringList{"caf\\xE8.txt", "caf\\xE9.txt", "new\\nline"}));
        const QModelIndex cell = d.dlg.m_resultsList.GetView()->model()->index(0, 0);
        QVERIFY(!cell.data(Qt::AccessibleTextRole).toString().contains('\n'));
        // The row is found by its escaped text, a backslash and an n, while the copied file must
        // carry the real newline byte.
        d.Select(d.FindRow("new\\nline"));
        d.Copy();
        QCOMPARE(t.Names("s"), std::vector<std::string>{"new\nline"});
    }

    // A name that is not UTF-8 is shown escaped and comes back as its exact bytes.
    void oddNamesRoundTripToExplore() {
        TempTree t;
        t.File("p/d\xe9/caf\xe9", 1);
        // The folder exists on both sides, so only the file inside it differs. Without it the row
        // would be the whole missing folder, and Explore would have no matching folder on the
        // Secondary side.
        t.Folder("s/d\xe9");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 1);
        QCOMPARE(d.dlg.m_resultsList.GetItemText(0, 0), QString("d\\xE9/caf\\xE9"));
        d.Select(0);
        d.Explore();
        QCOMPARE(d.shell.folders, (std::vector<std::string>{t / "s/d\xe9", t / "p/d\xe9"}));
    }

    // Which folders a row gives is a table in the results tests; here, that the window sends
    // them to the file manager in that order, the other side first.
    void exploreOpensTheOtherSideThenItsOwn() {
        Dialog d;
        d.ShowRows("/p/", "/s", {{"sub/deep/x.jpg", Side::Secondary}});
        d.Select(0);
        d.Explore();
        // The row belongs to Secondary, so the Primary folder comes first. The root's own trailing
        // slash is kept and another is added, hence the double slash in /p//sub/deep.
        QCOMPARE(d.shell.folders, (std::vector<std::string>{"/p//sub/deep", "/s/sub/deep"}));
    }

    void exploreUsesTheLowestSelectedRowOnly() {
        Dialog d;
        d.ShowRows("/p", "/s",
                   {{"zero/a", Side::Primary}, {"one/b", Side::Primary}, {"two/c", Side::Primary}});
        // Row 2 is picked before row 1, yet the folders of row 1 are opened: the position in the
        // list decides, not the order of picking.
        d.Select(2);
        d.Select(1);
        d.Explore();
        QCOMPARE(d.shell.folders, (std::vector<std::string>{"/s/one", "/p/one"}));
    }

    void nothingSelectedExploresNothing() {
        Dialog d;
        d.ShowRows("/p", "/s", {{"a", Side::Primary}});
        d.dlg.GetControl(IDC_EXPLORE)->setEnabled(true);  // as a stale state could leave it
        d.Explore();
        // The handler is called directly, past the disabled or enabled state of the button. The
        // temporary that owns the LRESULT lives to the end of the statement, so the pointer stays
        // valid for the whole call.
        d.dlg.OnResultsItemActivate(nullptr, std::make_unique<LRESULT>().get());
        QVERIFY(d.shell.folders.empty());
    }

    void typedRootsCountOnlyAfterStart() {
        TempTree t;
        t.File("p/sub/only-here", 1);
        t.Folder("s/sub");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        // The edit box is changed after the run; Explore must still use the roots that were
        // compared, because the rows are relative to those.
        d.Edit(IDC_PRIMARY)->setText("/elsewhere");
        d.Select(0);
        d.Explore();
        QCOMPARE(d.shell.folders, (std::vector<std::string>{t / "s/sub", t / "p/sub"}));
    }

    void activatingARowExploresTheFirstSelectedRow() {
        Dialog d;
        d.ShowRows("/p", "/s", {{"one/a", Side::Primary}, {"two/b", Side::Primary}});
        // Row 0 starts out selected, so the double click on row 1 must replace the selection; if
        // it only added to it, the folders of row 0 would be opened.
        d.Select(0);
        ListView* view = d.dlg.m_resultsList.GetView();
        const QRect second = view->visualRect(view->model()->index(1, 0));
        // A double click selects the row it hits; Enter activates the current row.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(d.shell.folders, (std::vector<std::string>{"/s/two", "/p/two"}));
        // Emptied so that the next comparison sees only what Enter opens, and not the folders from
        // the double click.
        d.shell.folders.clear();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(d.shell.folders, (std::vector<std::string>{"/s/two", "/p/two"}));
        QVERIFY(d.dlg.isVisible());  // Enter on the list does not end the dialog
    }

    // A folder the file manager could not be asked to show is named in a message; the other
    // folder is asked for all the same.
    void aFailedExploreNamesTheFolder_data() {
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("both opened") << QStringList{} << QStringList{};
        QTest::newRow("the other side refused")
            << QStringList{"/s/sub"}
            << QStringList{"Explore failed\n'/s/sub' could not be opened in the file manager."};
        QTest::newRow("no file manager")
            << QStringList{"/s/sub", "/p/sub"}
            << QStringList{
                   "Explore failed\nThese folders could not be opened in the file manager:\n"
                   "    '/s/sub'\n    '/p/sub'"};
    }
    void aFailedExploreNamesTheFolder() {
        QFETCH(QStringList, refused);
        QFETCH(QStringList, messages);
        Dialog d;
        for (const QString& folder : refused) {
            d.shell.refused.push_back(folder.toStdString());
        }
        d.ShowRows("/p", "/s", {{"sub/a", Side::Primary}});
        d.Select(0);
        d.Explore();
        // The recording shell lists refused folders too, so this holds for all the data rows and
        // shows that a refusal of the first does not stop the second request.
        QCOMPARE(d.shell.folders, (std::vector<std::string>{"/s/sub", "/p/sub"}));
        QCOMPARE(d.messages.shown, messages);
        QVERIFY(d.dlg.isVisible());
    }

    // The desktop's shell says no, without asking anything of the desktop, where there is no
    // folder to show.
    void desktopShellRefusesWhatIsNotAFolder() {
        TempTree t;
        t.File("file", 1);
        // The cases are an empty path, a path that does not exist and a path to a regular file.
        for (const std::string& folder : {std::string(), t / "gone", t / "file"}) {
            QVERIFY2(!DesktopShell().Explore(folder), folder.c_str());
        }
    }

    void selectionEnablesBothButtons() {
        Dialog d;
        d.ShowRows("/p", "/s", {{"a", Side::Primary}, {"b", Side::Primary}});
        QWidget* copy = d.dlg.GetControl(IDC_COPY);
        QWidget* explore = d.dlg.GetControl(IDC_EXPLORE);
        d.Select(1);
        QVERIFY(copy->isEnabled() && explore->isEnabled());
        d.Select(0);
        // A state of 0 under the LVIS_SELECTED mask clears the selection of that row alone. Row 0
        // is still selected, so the buttons stay enabled until it is cleared too.
        d.dlg.m_resultsList.SetItemState(1, 0, LVIS_SELECTED);
        QVERIFY(copy->isEnabled() && explore->isEnabled());
        d.dlg.m_resultsList.SetItemState(0, 0, LVIS_SELECTED);
        QVERIFY(!copy->isEnabled() && !explore->isEnabled());
    }
};

// Supplies main and the QApplication the widgets need. The class with Q_OBJECT is defined in a
// source file, so the generated moc code is included below, after the full definition it refers
// to.
QTEST_MAIN(ResultsTest)
#include "results_test.moc"
