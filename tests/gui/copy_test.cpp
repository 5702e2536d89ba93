// "Copy" on real folders: direction, what may be replaced and what never is, merging, and what
// a failure shows and leaves (failures injected, so they hold when the tests run as root).

#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

#include "platform/fs/PosixFileSystem.h"
#include "results/ResultRow.h"
#include "tests/gui/DialogDriver.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Gate.h"
#include "tests/support/TempTree.h"

using namespace parvex;
using parvex::test::Dialog;
using parvex::test::Q;
using parvex::test::TempTree;

namespace {

bool NoTemporaryFiles(const TempTree& t, const std::string& folder) {
    for (const std::string& name : t.Names(folder)) {
        if (name.starts_with(".parvex-copy-")) {
            return false;
        }
    }
    return true;
}

// A double click as a person makes it: the second press comes soon after the first, as the
// events' own times say.
void DoubleClick(QWidget* button) {
    const QPointF at = button->rect().center();
    const QPointF global = button->mapToGlobal(at);
    const int first = QTest::lastMouseTimestamp + 1000;
    const auto send = [&](QEvent::Type type, int time) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        event.setTimestamp(static_cast<quint64>(time));
        QApplication::sendEvent(button, &event);
    };
    send(QEvent::MouseButtonPress, first);
    send(QEvent::MouseButtonRelease, first);
    send(QEvent::MouseButtonDblClick, first + 150);
    send(QEvent::MouseButtonRelease, first + 150);
    QTest::lastMouseTimestamp = first + 2000;  // later clicks are clicks of their own
}

}  // namespace

class CopyTest : public QObject {
    Q_OBJECT

private slots:
    void copiesInTheRowsDirection() {
        TempTree t;
        t.Write("p/changed.txt", "primary, longer");
        t.Write("s/changed.txt", "secondary");
        t.Write("s/only-s.txt", "from s");
        t.Write("p/only-p.txt", "from p");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        const QString captions = d.Caption(0) + d.Caption(1);

        for (const QString path : {"changed.txt", "only-s.txt", "only-p.txt"}) {
            d.Select(d.FindRow(path));
            d.Copy();
            QCOMPARE(d.FindRow(path), -1);
        }
        QCOMPARE(t.Read("s/changed.txt"), std::string("primary, longer"));
        QCOMPARE(t.Read("p/only-s.txt"), std::string("from s"));
        QCOMPARE(t.Read("s/only-p.txt"), std::string("from p"));
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 0);
        // The copied row was the selected one: with it gone, nothing is left to act on.
        QVERIFY(!d.dlg.GetControl(IDC_COPY)->isEnabled());
        QVERIFY(!d.dlg.GetControl(IDC_EXPLORE)->isEnabled());
        QCOMPARE(d.Caption(0) + d.Caption(1), captions);  // counts of the last run stay
        QVERIFY(d.messages.shown.isEmpty());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // A row of other content (same size) is replaced as one of another size: the Primary
    // file over the Secondary one, and only while the latter still has the size seen.
    void differentContentIsReplacedLikeDifferentSize() {
        TempTree t;
        t.Write("p/photo.jpg", "primary");
        t.Write("s/photo.jpg", "rotten!");
        t.Write("p/since.jpg", "primary");
        t.Write("s/since.jpg", "rewritten since, longer");
        Dialog d;
        ComparisonRun::Outcome outcome;
        outcome.end = ComparisonRun::Outcome::End::Compared;
        for (const char* path : {"photo.jpg", "since.jpg"}) {
            outcome.rows.Add({Side::Primary, DifferenceKind::ContentDiffers, 0, path, 7, 7});
        }
        d.dlg.ShowOutcome(std::move(outcome), t / "p", t / "s");
        QCOMPARE(d.dlg.m_resultsList.GetItemText(0, 1), QString("!! Exists, different content"));
        QCOMPARE(d.dlg.m_resultsList.GetItemData(0), LPARAM{kPrimarySide});

        d.Select(d.FindRow("photo.jpg"));
        d.Copy();
        QCOMPARE(t.Read("s/photo.jpg"), std::string("primary"));
        QCOMPARE(d.FindRow("photo.jpg"), -1);
        QVERIFY(d.messages.shown.isEmpty());

        d.Select(d.FindRow("since.jpg"));
        d.Copy();
        QCOMPARE(t.Read("s/since.jpg"), std::string("rewritten since, longer"));
        QVERIFY(d.FindRow("since.jpg") != -1);
        QCOMPARE(d.Headlines(), QStringList{"File copy failed"});
    }

    // Every selected row in one Copy: those that arrived go, the one that failed stays
    // selected and is named with its reason in the one message.
    void everySelectedRowIsCopiedInOneRun() {
        TempTree t;
        t.Write("p/a", "a");
        t.Write("p/b", "b");
        t.Write("p/album/x.jpg", "x");
        t.Write("p/c", "c");
        t.Write("p/left", "not selected");
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        t.Write("s/b", "taken since START");
        for (const QString path : {"a", "b", "album", "c"}) {
            d.Select(d.FindRow(path));
        }
        d.Copy();
        QCOMPARE(t.Names("s"), (std::vector<std::string>{"a", "album", "b", "c"}));
        QCOMPARE(t.Read("s/album/x.jpg"), std::string("x"));
        QCOMPARE(t.Read("s/b"), std::string("taken since START"));
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 2);
        QCOMPARE(d.dlg.m_resultsList.GetNextItem(-1, LVNI_SELECTED), d.FindRow("b"));
        QCOMPARE(d.dlg.m_resultsList.GetSelectedCount(), 1u);
        QVERIFY(d.dlg.GetControl(IDC_COPY)->isEnabled());
        QCOMPARE(d.Headlines(), QStringList{"File copy failed"});
        QVERIFY2(d.messages.shown[0].contains("3 of 4 rows copied; 1 row stays selected") &&
                     d.messages.shown[0].contains("'b': something with this name already exists"),
                 qPrintable(d.messages.shown[0]));
    }

    // A row chosen with the mouse and copied away leaves no row current: nothing looks chosen
    // while nothing is selected and Copy is disabled.
    void aCopiedRowLeavesNoCurrentRow() {
        TempTree t;
        t.Write("p/a", "a");
        t.Write("p/b", "b");
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        ListView* view = d.dlg.m_resultsList.GetView();
        const QRect cell = view->visualRect(view->model()->index(d.FindRow("a"), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(view->currentIndex().row(), d.FindRow("a"));
        d.Copy();
        QCOMPARE(d.FindRow("a"), -1);
        QVERIFY(!view->currentIndex().isValid());
        QVERIFY(!d.dlg.GetControl(IDC_COPY)->isEnabled());
    }

    // A folder copy brings names beginning with a full stop (a backup needs them) as well as
    // ignored names.
    void folderCopyBringsDotNamesAndIgnoredNames() {
        TempTree t;
        t.Write("p/Site/Thumbs.db", "thumbs");
        t.Write("p/Site/.htaccess", "dot");
        t.Write("p/Site/.git/HEAD", "ref");
        t.Write("p/Site/index.html", "x");
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        d.Select(d.FindRow("Site"));
        d.Copy();
        QCOMPARE(d.FindRow("Site"), -1);
        QVERIFY(d.messages.shown.isEmpty());
        QCOMPARE(t.Names("s/Site"),
                 (std::vector<std::string>{".git", ".htaccess", "Thumbs.db", "index.html"}));
        QCOMPARE(t.Read("s/Site/.git/HEAD"), std::string("ref"));
    }

    // A backup kept inside the folder it backs up: copying the folder that holds it never
    // copies the backup into itself.
    void nestedRootsAreNeverCopiedIntoThemselves() {
        TempTree t;
        t.Write("x/top.txt", "t");
        t.Write("x/sub/a.jpg", "a");
        t.Write("x/sub/backup/top.txt", "t");
        Dialog d;
        d.Start(Q(t / "x"), Q(t / "x/sub/backup"));
        d.messages.shown.clear();  // START said which root lies inside which
        d.Select(d.FindRow("sub"));
        d.Copy();
        QVERIFY(d.messages.shown.isEmpty());
        QCOMPARE(d.FindRow("sub"), -1);
        QCOMPARE(t.Names("x/sub/backup/sub"), std::vector<std::string>{"a.jpg"});
    }

    // The list said "missing", but something has taken the name since START: it was never
    // compared, so it stays as it is, and what was really missing still arrives.
    void missingRowsThatGrewStaleNeverReplace_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("a file written since") << "report.txt"
                                              << "File copy failed";
        QTest::newRow("a folder made since, with a file of the same name") << "album"
                                                                           << "Folder copy failed";
        QTest::newRow("a file in the folder's place") << "shots"
                                                      << "Folder copy failed";
    }
    void missingRowsThatGrewStaleNeverReplace() {
        QFETCH(QString, row);
        QFETCH(QString, message);
        TempTree t;
        t.Write("p/report.txt", "primary");
        t.Write("p/album/a.jpg", "new a");
        t.Write("p/album/b.jpg", "b");
        t.Write("p/shots/s.jpg", "s");
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        t.Write("s/report.txt", "written since START");
        t.Write("s/album/a.jpg", "old a");
        t.Write("s/album/c.jpg", "c");
        t.Write("s/shots", "a file in the way");
        d.Select(d.FindRow(row));
        d.Copy();
        QCOMPARE(d.Headlines(), QStringList{message});
        QVERIFY(d.FindRow(row) != -1);
        QCOMPARE(t.Read("s/report.txt"), std::string("written since START"));
        QCOMPARE(t.Read("s/album/a.jpg"), std::string("old a"));
        QCOMPARE(t.Read("s/shots"), std::string("a file in the way"));
        if (row == "album") {
            QCOMPARE(t.Names("s/album"), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
        }
        QVERIFY(NoTemporaryFiles(t, "s"));
    }

    // A folder that is a link back to its own parent copies nothing at all.
    void cycleRowCopiesNothing() {
        TempTree t;
        t.Write("p/photo.jpg", "x");
        t.Link("p/loop", ".");
        t.Write("s/photo.jpg", "x");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        QCOMPARE(d.messages.shown.size(), 1);  // the cycle was reported after START
        d.messages.shown.clear();
        d.Select(d.FindRow("loop"));
        d.Copy();
        QCOMPARE(d.Headlines(), QStringList{"Folder copy failed"});
        QCOMPARE(t.Names("s"), std::vector<std::string>{"photo.jpg"});
    }

    void rootsEndingInASeparatorAndTypedTextIgnored() {
        TempTree t;
        t.Write("p/sub/f.txt", "f");
        t.Folder("s/sub");
        Dialog d;
        d.Start(Q(t / "p/"), Q(t / "s//"));
        d.Edit(IDC_SECONDARY)->setText(Q(t / "elsewhere"));  // typed after START: not used
        d.Select(d.FindRow("sub/f.txt"));
        d.Copy();
        QCOMPARE(d.FindRow("sub/f.txt"), -1);
        QCOMPARE(t.Read("s/sub/f.txt"), std::string("f"));
    }

    void failuresShowAMessageKeepTheRowAndTheOldFile_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("message");
        const int copy = static_cast<int>(test::Operation::CopyFile);
        const int open = static_cast<int>(test::Operation::OpenChild);
        const int make = static_cast<int>(test::Operation::MakeFolder);
        QTest::newRow("disk full replacing a file")
            << copy << "changed.txt" << ENOSPC << "changed.txt"
            << "File copy failed";
        QTest::newRow("file inside a folder cannot be copied")
            << copy << "inner.txt" << ENOSPC << "album"
            << "Folder copy failed";
        QTest::newRow("subfolder cannot be entered") << open << "locked" << EACCES << "album"
                                                     << "Folder copy failed";
        QTest::newRow("destination folder cannot be made") << make << "album" << EROFS << "album"
                                                           << "Folder copy failed";
    }
    void failuresShowAMessageKeepTheRowAndTheOldFile() {
        QFETCH(int, operation);
        QFETCH(QString, name);
        QFETCH(int, error);
        QFETCH(QString, row);
        QFETCH(QString, message);
        TempTree t;
        t.Write("p/changed.txt", "new content");
        t.Write("s/changed.txt", "old");
        t.Write("p/album/inner.txt", "new inner");
        t.Write("p/album/locked/x", "x");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));

        test::FaultyFileSystem faulty(
            fs::SystemFileSystem(), [&](test::Operation op, std::string_view entry) {
                return static_cast<int>(op) == operation && entry == name.toStdString() ? error : 0;
            });
        d.dlg.SetFileSystem(faulty);
        d.Select(d.FindRow(row));
        d.Copy();
        QCOMPARE(d.Headlines(), QStringList{message});
        QVERIFY(d.FindRow(row) != -1);
        QCOMPARE(t.Read("s/changed.txt"), std::string("old"));
        QVERIFY(NoTemporaryFiles(t, "s"));
        if (row == "album" && name != "album") {
            QVERIFY(NoTemporaryFiles(t, "s/album"));
            if (name == "inner.txt") {
                QCOMPARE(t.Names("s/album"), std::vector<std::string>{"locked"});
            } else {
                QCOMPARE(t.Read("s/album/inner.txt"), std::string("new inner"));
                QCOMPARE(t.Names("s/album/locked"), std::vector<std::string>{});
            }
        }
    }

    // An empty root would join into the file system's root: such a copy fails instead.
    void emptyRootCopiesNothing() {
        TempTree t;
        t.Write("s/parvex-empty-root-test.txt", "x");
        t.Write("s/parvex-empty-root-folder/f", "x");
        Dialog d;
        d.Start("", Q(t / "s"));
        d.messages.shown.clear();  // an empty root cannot be opened, and START said so
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 2);
        for (const QString path : {"parvex-empty-root-test.txt", "parvex-empty-root-folder"}) {
            d.dlg.m_resultsList.GetView()->clearSelection();
            d.Select(d.FindRow(path));
            d.Copy();
            QVERIFY(d.FindRow(path) != -1);
            QVERIFY(!QFileInfo::exists("/" + path));
        }
        QCOMPARE(d.Headlines(), (QStringList{"File copy failed", "Folder copy failed"}));
    }

    // The rows belong to their run: roots picked or typed since START change nothing.
    void copyAndExploreUseTheComparedRoots() {
        TempTree t;
        t.Write("p/changed.txt", "primary, longer");
        t.Write("s/changed.txt", "secondary");
        t.Write("p/only-p.txt", "p");
        t.Write("other/changed.txt", "never compared");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        d.Edit(IDC_SECONDARY)->setText(Q(t / "other"));
        d.dlg.UpdateData(TRUE);  // as "Pick..." does
        d.Select(d.FindRow("changed.txt"));
        d.Explore();
        QCOMPARE(d.shell.folders, (std::vector<std::string>{t / "s", t / "p"}));
        d.dlg.m_resultsList.GetView()->clearSelection();
        for (const QString path : {"changed.txt", "only-p.txt"}) {
            d.Select(d.FindRow(path));
            d.Copy();
            QCOMPARE(d.FindRow(path), -1);
        }
        QCOMPARE(t.Read("s/changed.txt"), std::string("primary, longer"));
        QCOMPARE(t.Read("s/only-p.txt"), std::string("p"));
        QCOMPARE(t.Names("other"), std::vector<std::string>{"changed.txt"});
        QCOMPARE(t.Read("other/changed.txt"), std::string("never compared"));
    }

    // What stands at the destination now is not what was compared: nothing is replaced, and
    // the message says why and names the file.
    void destinationChangedSinceTheRunIsNotReplaced_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("rewritten, another size") << "rewrite"
                                                 << "changed since the comparison";
        QTest::newRow("became a link") << "link"
                                       << "symbolic link";
        QTest::newRow("became a folder") << "folder"
                                         << "a folder stands where a file is needed";
    }
    void destinationChangedSinceTheRunIsNotReplaced() {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        TempTree t;
        t.Write("p/report.txt", "primary, longer");
        t.Write("s/report.txt", "secondary");
        t.Write("elsewhere/target", "a file elsewhere");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        std::remove((t / "s/report.txt").c_str());
        if (change == "rewrite") {
            t.Write("s/report.txt", "written since START, any other size");
        } else if (change == "link") {
            t.Link("s/report.txt", t / "elsewhere/target");
        } else {
            t.Folder("s/report.txt");
        }
        d.Select(d.FindRow("report.txt"));
        d.Copy();
        QCOMPARE(d.Headlines(), QStringList{"File copy failed"});
        QVERIFY2(d.messages.shown[0].contains("report.txt") &&
                     d.messages.shown[0].contains(reason, Qt::CaseInsensitive),
                 qPrintable(d.messages.shown[0]));
        QVERIFY(d.FindRow("report.txt") != -1);
        QCOMPARE(t.Read("elsewhere/target"), std::string("a file elsewhere"));
        if (change == "rewrite") {
            QCOMPARE(t.Read("s/report.txt"), std::string("written since START, any other size"));
        }
        QVERIFY(NoTemporaryFiles(t, "s"));
    }

    // A pipe is refused at once, without a read that would block the copy for good; inside a
    // folder it is left out and named.
    void pipesAreNeverRead() {
        TempTree t;
        t.Folder("p/album");
        t.Write("p/album/a.jpg", "a");
        QCOMPARE(mkfifo((t / "p/pipe").c_str(), 0600), 0);
        QCOMPARE(mkfifo((t / "p/album/pipe").c_str(), 0600), 0);
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        d.Select(d.FindRow("pipe"));
        d.Copy();
        d.dlg.m_resultsList.GetView()->clearSelection();
        d.Select(d.FindRow("album"));
        d.Copy();
        QCOMPARE(d.Headlines(), (QStringList{"File copy failed", "Folder copy failed"}));
        QVERIFY(d.messages.shown[0].contains("not a regular file"));
        QVERIFY2(d.messages.shown[1].contains("1 file copied") &&
                     d.messages.shown[1].contains("'album/pipe': not a regular file"),
                 qPrintable(d.messages.shown[1]));
        QCOMPARE(t.Names("s/album"), std::vector<std::string>{"a.jpg"});
        QCOMPARE(t.Names("s"), std::vector<std::string>{"album"});
    }

    // A link made at the destination under the copied folder's name leads outside the
    // destination tree: nothing goes through it.
    void folderCopyNeverFollowsALinkAtTheDestination() {
        TempTree t;
        t.Write("p/sub/album/a.jpg", "a");
        t.Folder("s/sub");
        t.Folder("outside");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        t.Link("s/sub/album", t / "outside");
        d.Select(d.FindRow("sub/album"));
        d.Copy();
        QCOMPARE(d.Headlines(), QStringList{"Folder copy failed"});
        QVERIFY(d.messages.shown[0].contains("symbolic link"));
        QCOMPARE(t.Names("outside"), std::vector<std::string>{});
        // The same for a folder on the way to a file.
        std::remove((t / "s/sub/album").c_str());
        std::remove((t / "s/sub").c_str());
        t.Link("s/sub", t / "outside");
        d.messages.shown.clear();
        d.Select(d.FindRow("sub/album"));
        d.Copy();
        QCOMPARE(d.Headlines(), QStringList{"Folder copy failed"});
        QCOMPARE(t.Names("outside"), std::vector<std::string>{});
    }

    // Stop ends a folder copy while it is held at a gate: what was complete stays and is
    // reported, the row stays, and the window answers again.
    void stopEndsAFolderCopy_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Stop") << false;
        QTest::newRow("Esc") << true;
    }
    void stopEndsAFolderCopy() {
        QFETCH(bool, escape);
        TempTree t;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            t.Write(std::string("p/album/") + name, name);
        }
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        test::Gate gate;
        std::atomic<int> copies = 0;
        test::FaultyFileSystem gated(
            fs::SystemFileSystem(), [&](test::Operation op, std::string_view) {
                // The second file waits at the gate, so the first is complete by then.
                return op == test::Operation::CopyFile && ++copies == 2 ? gate.Wait() : 0;
            });
        d.dlg.SetFileSystem(gated);
        d.Select(d.FindRow("album"));
        QTest::mouseClick(d.dlg.GetControl(IDC_COPY), Qt::LeftButton);
        QVERIFY(d.dlg.Copying());
        QTRY_VERIFY(copies == 2);
        auto* copy = qobject_cast<QPushButton*>(d.dlg.GetControl(IDC_COPY));
        QCOMPARE(copy->text(), QString("Stop"));
        QVERIFY(!d.dlg.GetControl(IDC_START)->isEnabled());
        QVERIFY(!d.Edit(IDC_PRIMARY)->isEnabled());
        QTRY_VERIFY(d.dlg.m_resultsList.GetView()->accessibleDescription().contains("Copying"));
        if (escape) {
            QTest::keyClick(&d.dlg, Qt::Key_Escape);
        } else {
            QTest::mouseClick(copy, Qt::LeftButton);
        }
        QVERIFY(d.dlg.isVisible());
        gate.Open();
        QTRY_VERIFY(!d.dlg.Copying());
        QCOMPARE(d.Headlines(), QStringList{"Folder copy stopped"});
        QVERIFY2(d.messages.shown[0].contains("1 file copied"), qPrintable(d.messages.shown[0]));
        QCOMPARE(copies.load(), 2);  // nothing after the stop
        QVERIFY(d.FindRow("album") != -1);
        QCOMPARE(t.Names("s/album").size(), std::size_t{1});
        QVERIFY(NoTemporaryFiles(t, "s/album"));
        QCOMPARE(copy->text(), QString("Copy"));
        QVERIFY(d.dlg.GetControl(IDC_START)->isEnabled());
        // Stopped, not ended by itself: the next Esc closes the window as ever.
        QTest::keyClick(&d.dlg, Qt::Key_Escape);
        QVERIFY(!d.dlg.isVisible());
    }

    // A double click on START or Copy starts it and does not stop it again.
    void aDoubleClickStartsAndDoesNotStop_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("START") << int{IDC_START};
        QTest::newRow("Copy") << int{IDC_COPY};
    }
    void aDoubleClickStartsAndDoesNotStop() {
        QFETCH(int, button);
        TempTree t;
        t.Write("p/album/a.jpg", "a");
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        d.Select(d.FindRow("album"));
        test::Gate gate;
        std::atomic<bool> held = false;
        const test::Operation operation =
            button == IDC_START ? test::Operation::List : test::Operation::CopyFile;
        test::FaultyFileSystem gated(fs::SystemFileSystem(),
                                     [&](test::Operation op, std::string_view) {
                                         if (op == operation && !held.exchange(true)) {
                                             return gate.Wait();
                                         }
                                         return 0;
                                     });
        d.dlg.SetFileSystem(gated);
        DoubleClick(d.dlg.GetControl(button));
        QTRY_VERIFY(held);
        gate.Open();
        QTRY_VERIFY(!d.dlg.Running() && !d.dlg.Copying());
        QVERIFY(d.messages.shown.isEmpty());
        if (button == IDC_START) {
            QCOMPARE(d.FindRow("album"), 0);  // compared, not stopped
        } else {
            QCOMPARE(t.Read("s/album/a.jpg"), std::string("a"));
            QCOMPARE(d.FindRow("album"), -1);
        }
    }

    // An Esc meant to stop a copy that has just ended by itself does not close the window and
    // lose the list.
    void anEscRightAfterACopyEndedByItselfIsIgnored() {
        TempTree t;
        t.Write("p/a", "a");
        t.Write("p/b", "b");
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        d.Select(d.FindRow("a"));
        d.Copy();
        QTest::keyClick(&d.dlg, Qt::Key_Escape);
        QVERIFY(d.dlg.isVisible());
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 1);
    }

    // A root that is another folder than the one compared, or gone, is never written into,
    // and the message names the root.
    void aRootReplacedOrGoneSinceStartIsRefused() {
        TempTree t;
        t.Write("p/a", "a");
        t.Write("p/album/x", "x");
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        QCOMPARE(std::rename((t / "s").c_str(), (t / "compared").c_str()), 0);
        t.Folder("s");
        d.Select(d.FindRow("a"));
        d.Select(d.FindRow("album"));
        d.Copy();
        // Said once, whichever row met it first.
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.shown[0].section('\n', 1),
                 QString("The Secondary root is no longer the folder that was compared. Press "
                         "START again."));
        QCOMPARE(t.Names("s"), std::vector<std::string>{});
        QCOMPARE(t.Names("compared"), std::vector<std::string>{});
        QCOMPARE(d.dlg.m_resultsList.GetSelectedCount(), 2u);

        std::remove((t / "s").c_str());
        d.messages.shown.clear();
        d.Copy();
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.shown[0].section('\n', 1),
                 QString::fromStdString("The Secondary root '" + t / "s" +
                                        "' cannot be opened: No such file or directory."));
    }

    void nothingSelectedCopiesNothing() {
        TempTree t;
        t.Write("p/a", "a");
        t.Folder("s");
        Dialog d;
        d.Start(Q(t / "p"), Q(t / "s"));
        d.Copy();
        QCOMPARE(t.Names("s"), std::vector<std::string>{});
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 1);
        QVERIFY(d.messages.shown.isEmpty());
    }
};

QTEST_MAIN(CopyTest)
#include "copy_test.moc"
