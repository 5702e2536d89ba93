// The folder picker behind the two "Pick..." buttons: what it offers, what it gives back to
// the main dialog, and its hooks.

#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "app/NativeText.h"
#include "picker/YABFFW.h"
#include "tests/gui/DialogDriver.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TempTree.h"

using namespace parvex;
using parvex::test::Dialog;
using parvex::test::OnNextModal;
using parvex::test::Q;
using parvex::test::TempTree;

class PickerTest : public QObject {
    Q_OBJECT

private slots:
    // The same steps run for both buttons; only the title and the box they belong to differ.
    void acceptsAFolder_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("Primary") << IDC_PICK_PRIMARY << "Select Primary Folder";
        QTest::newRow("Secondary") << IDC_PICK_SECONDARY << "Select Secondary Folder";
    }
    void acceptsAFolder() {
        QFETCH(int, button);
        QFETCH(QString, title);
        TempTree t;
        t.Folder("start");
        t.Folder("chosen");
        Dialog d;
        // "own" is the box beside the clicked button and "other" is the opposite one, which the
        // picker must leave as it was.
        const int own = button == IDC_PICK_PRIMARY ? IDC_PRIMARY : IDC_SECONDARY;
        const int other = button == IDC_PICK_PRIMARY ? IDC_SECONDARY : IDC_PRIMARY;
        d.Edit(own)->setText(Q(t / "start"));
        // This text is no existing folder, which shows that the other box is carried over as
        // typed.
        d.Edit(other)->setText("typed, not picked");
        QString seenTitle, seenDirectory;
        // Starts true, so the check below fails if the callback does not get that far.
        bool newFolderOffered = true;
        OnNextModal(&d.dlg, [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            seenTitle = dialog->windowTitle();
            seenDirectory = dialog->directory().absolutePath();
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            auto* newFolder = dialog->findChild<QToolButton*>("newFolderButton");
            // A button that is absent, hidden or disabled counts as not offered.
            newFolderOffered = newFolder && newFolder->isVisible() && newFolder->isEnabled();
            dialog->setDirectory(Q(t / "chosen"));
            // QFileDialog makes accept protected, so it is called through QDialog, where it is
            // public. Being virtual, it still runs the file dialog's version, which takes the
            // folder just entered.
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::mouseClick(d.dlg.GetControl(button), Qt::LeftButton);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenDirectory, Q(t / "start"));
        QVERIFY(!newFolderOffered);
        const CString& ownRoot = own == IDC_PRIMARY ? d.dlg.m_primaryRoot : d.dlg.m_secondaryRoot;
        const CString& otherRoot = own == IDC_PRIMARY ? d.dlg.m_secondaryRoot : d.dlg.m_primaryRoot;
        QCOMPARE(ownRoot, Q(t / "chosen"));
        QCOMPARE(d.Edit(own)->text(), Q(t / "chosen"));
        // Both edit boxes were taken in first and written back after.
        QCOMPARE(otherRoot, QString("typed, not picked"));
        QCOMPARE(d.Edit(other)->text(), QString("typed, not picked"));
    }

    // Qt knows names only as UTF-8 text; the picker still starts in the very folder given and
    // gives back the exact bytes. The folder Qt's own conversion would reach stands beside it.
    void keepsTheBytesOfANameThatIsNotUtf8_data() {
        // "start" is a path in bytes below the temporary tree, and "enter" names a subfolder to
        // open, or is empty to accept at once. "seen" lists the subfolders found on opening, and
        // an empty "chosen" stands for the tree's own folder.
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("enter");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QByteArray>("chosen");
        QTest::newRow("accepted where it starts")
            << QByteArray("caf\xe9") << "" << QStringList{"inside"} << QByteArray("caf\xe9");
        QTest::newRow("a folder inside chosen")
            << QByteArray("caf\xe9") << "inside" << QStringList{"inside"}
            << QByteArray("caf\xe9/inside");
        // Nothing to open: it starts from the folder above the first name Qt cannot hold.
        QTest::newRow("a start that is gone")
            << QByteArray("caf\xe9/gone") << "" << QStringList{QString::fromUtf8("caf\uFFFD")}
            << QByteArray();
    }
    void keepsTheBytesOfANameThatIsNotUtf8() {
        QFETCH(QByteArray, start);
        QFETCH(QString, enter);
        QFETCH(QStringList, seen);
        QFETCH(QByteArray, chosen);
        TempTree t;
        t.Folder("caf\xe9/inside");
        t.Folder("caf\uFFFD/decoy");  // "caf\xe9" turned into UTF-8 text and back
        Dialog d;
        // ToDisplay turns the bytes into text for the edit box, and ToNative below has to get the
        // same bytes back from it.
        d.Edit(IDC_PRIMARY)->setText(QString(ToDisplay(t / start.toStdString())));
        QStringList seenFolders;
        OnNextModal(&d.dlg, [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // The subfolders tell which folder was really opened: "inside" belongs to the one
            // asked for and "decoy" to its neighbour. The path text alone might look the same for
            // both.
            seenFolders = dialog->directory().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (!enter.isEmpty()) {
                dialog->setDirectory(dialog->directory().absoluteFilePath(enter));
            }
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::mouseClick(d.dlg.GetControl(IDC_PICK_PRIMARY), Qt::LeftButton);
        QCOMPARE(seenFolders, seen);
        // For the start that is gone, accepting gives the tree's own folder, the parent of the
        // name that is not UTF-8.
        const std::string expected = chosen.isEmpty() ? t.Path() : t / chosen.toStdString();
        // Compared as bytes, since two different names could look alike as text.
        QCOMPARE(ToNative(d.dlg.m_primaryRoot), expected);
        QCOMPARE(d.Edit(IDC_PRIMARY)->text(), QString(ToDisplay(expected)));
    }

    // The typed root is in the member although nothing was picked, because the edit boxes are read
    // before the picker opens. Cancelling then leaves both the member and the box with it.
    void cancelledKeepsTheTypedRoot() {
        Dialog d;
        d.Edit(IDC_PRIMARY)->setText("/typed/p");
        OnNextModal(&d.dlg, [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        QTest::mouseClick(d.dlg.GetControl(IDC_PICK_PRIMARY), Qt::LeftButton);
        QCOMPARE(d.dlg.m_primaryRoot, QString("/typed/p"));
        QCOMPARE(d.Edit(IDC_PRIMARY)->text(), QString("/typed/p"));
    }

    // The hooks run in order, and an empty initial folder asks for no selection.
    void hooks() {
        // Notes each hook as it is called; the constructors are taken over from the picker as they
        // are.
        class Recording : public CYABFFW {
        public:
            using CYABFFW::CYABFFW;
            QStringList events;

        protected:
            void OnInitialized() override {
                // Inside this class Dialog() is the picker's own member and not the test helper of
                // the same name. It already has to return a file dialog when this hook runs.
                events << "initialized in " +
                              qobject_cast<QFileDialog*>(Dialog())->directory().absolutePath();
            }
            void OnSelChanged(const CString&) override { events << "selection"; }
        };
        TempTree t;
        t.Folder("inside/sub");
        const QString cwd = QDir::currentPath();
        // An empty initial folder must open in the current directory, and a given one in that very
        // folder.
        for (const QString& initial : {QString(), Q(t / "inside")}) {
            Recording picker("Title", initial, nullptr);
            QString directory;
            // Queued before DoModal, which does not return until the dialog ends; the timer fires
            // in its event loop, when the dialog exists and can be read and rejected.
            QTimer::singleShot(0, [&] {
                auto* browser = qobject_cast<QFileDialog*>(picker.Dialog());
                directory = browser->directory().absolutePath();
                browser->reject();
            });
            QCOMPARE(picker.DoModal(), IDCANCEL);
            QCOMPARE(picker.GetChosenPath(), QString());
            // Checked first, because taking the first entry of an empty list is not allowed.
            // Selection events may follow the first entry but not come before it.
            QVERIFY(!picker.events.isEmpty());
            QVERIFY(picker.events.first().startsWith("initialized"));
            QCOMPARE(directory, initial.isEmpty() ? cwd : initial);
        }
    }
};

QTEST_MAIN(PickerTest)
#include "picker_test.moc"
