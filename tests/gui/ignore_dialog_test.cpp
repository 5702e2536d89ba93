// The ignore list editor, driven by clicks and keys as a person would, and what the main
// dialog's ignore list holds once it closes.

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ignore/IgnoreDialog.h"
#include "tests/gui/DialogDriver.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TempTree.h"

using namespace parvex;
using parvex::test::Dialog;
using parvex::test::OnNextModal;
using parvex::test::Q;
using parvex::test::TempTree;

namespace {

// Plays a script such as "select:0|type:x|enter|ok" on an open editor.
void Play(CDialog& editor, const QString& script, bool& stayedOpen) {
    auto* names = qobject_cast<ListView*>(editor.GetControl(IDC_NAMES));
    auto* field = qobject_cast<QLineEdit*>(editor.GetControl(IDC_NAME));
    // The click goes straight to the button, so it must exist. A disabled button ignores the
    // click.
    const auto click = [&](int id) { QTest::mouseClick(editor.GetControl(id), Qt::LeftButton); };
    // Starts true and can be cleared by an "enter" step alone, so a script without one reports
    // that the editor stayed open.
    stayedOpen = true;
    for (const QString& step : script.split('|')) {
        // The verb ends at the first colon and the argument is everything after it, so "type:a:b"
        // types "a:b" and "ok" has an empty argument. A '|' cannot be typed, as it ends the step.
        const QString verb = step.section(':', 0, 0);
        const QString argument = step.section(':', 1);
        if (verb == "select") {
            // The rectangle is in the viewport's coordinates, which is why the click goes to the
            // viewport and not to the view around it.
            const QRect row = names->visualRect(names->model()->index(argument.toInt(), 0));
            QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, row.center());
        } else if (verb == "type") {
            // Clearing first replaces what is in the field, such as the name a selected row put
            // there. An empty argument just leaves the field empty.
            field->clear();
            QTest::keyClicks(field, argument);
        } else if (verb == "enter") {
            QTest::keyClick(field, Qt::Key_Return);
            // Once an Enter has closed the editor the result stays false, whatever later steps do.
            stayedOpen = stayedOpen && editor.isVisible();
        } else if (verb == "add") {
            click(IDC_ADD);
        } else if (verb == "delete") {
            click(IDC_DELETE);
        } else if (verb == "ok") {
            click(IDC_OK_BUTTON);
        } else if (verb == "cancel") {
            click(IDC_CANCEL_BUTTON);
        } else if (verb == "escape") {
            QTest::keyClick(field, Qt::Key_Escape);
        } else if (verb == "close") {
            editor.close();
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
}

}  // namespace

class IgnoreDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Each script starts from an ignore list holding just "Thumbs.db" and ends by closing the
    // editor. The expected names are what the main dialog holds after that.
    void editorSequences_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("said");  // the start of the one message shown, if any
        const QStringList unchanged = {"Thumbs.db"};
        QTest::newRow("OK without changes") << "ok" << unchanged << "";
        // Both an addition and a deletion are made before Cancel, so the list coming back
        // unchanged shows that the edits were made on a copy.
        QTest::newRow("Cancel after edits")
            << "type:x|add|select:0|delete|cancel" << unchanged << "";
        QTest::newRow("close box after edits") << "type:x|add|close" << unchanged << "";
        QTest::newRow("Esc after edits") << "type:x|add|escape" << unchanged << "";
        QTest::newRow("Add with an empty field") << "type:|add|ok" << unchanged << "";
        // Add appends even with a row selected; the selected row keeps its name. Enter in the same
        // state renames it, as a later row shows.
        QTest::newRow("Add while a row is selected")
            << "select:0|type:x|add|ok" << QStringList{"Thumbs.db", "x"} << "";
        QTest::newRow("Enter with no row selected")
            << "type:y|enter|ok" << QStringList{"Thumbs.db", "y"} << "";
        QTest::newRow("Enter with a row selected")
            << "select:0|type:z|enter|ok" << QStringList{"z"} << "";
        // Selecting the row puts "Thumbs.db" in the field, so Enter gives the row the name it
        // already has. That is not a duplicate, and no message appears.
        QTest::newRow("Enter on a selected row with its own name")
            << "select:0|enter|ok" << unchanged << "";
        QTest::newRow("Enter with an empty field") << "type:|enter|ok" << unchanged << "";
        // The button is disabled without a selection, so the click does nothing.
        QTest::newRow("Delete with no row selected") << "delete|ok" << unchanged << "";
        QTest::newRow("delete everything, then OK") << "select:0|delete|ok" << QStringList{} << "";
        // Outer spaces, wildcard characters and letter case are kept. The last name differs from
        // "Thumbs.db" in both case and its final '?', so it is not taken for a duplicate.
        QTest::newRow("names kept exactly")
            << "type:  Spaced Name  |add|type:*.TMP|add|type:thumbs.DB?|enter|ok"
            << QStringList{"Thumbs.db", "  Spaced Name  ", "*.TMP", "thumbs.DB?"} << "";
        // Refused, saying why; the editor stays as it was.
        QTest::newRow("Add a name already listed")
            << "type:Thumbs.db|add|ok" << unchanged << "This name is already on the list.";
        // After the first Enter "y" is still in the field and no row is selected, so the second
        // Enter tries to add it again and is refused.
        QTest::newRow("Enter twice") << "type:y|enter|enter|ok" << QStringList{"Thumbs.db", "y"}
                                     << "This name is already on the list.";
        // "y" lands in row 1, which is then selected and renamed to the name in row 0. The refusal
        // leaves both names in place.
        QTest::newRow("a selected row renamed to another row's name")
            << "type:y|add|select:1|type:Thumbs.db|enter|ok" << QStringList{"Thumbs.db", "y"}
            << "This name is already on the list.";
        QTest::newRow("only spaces")
            << "type:   |add|ok" << unchanged << "A name of only spaces is not added";
        QTest::newRow("a name holding the separator")
            << "type:photos/Thumbs.db|enter|ok" << unchanged << "A name holding '/' is not added";
    }
    void editorSequences() {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QFETCH(QString, said);
        Dialog d;
        bool stayedOpen = false;
        bool ended = false;
        // The callback is set up before the click, because the click opens the modal editor and
        // comes back once it has closed.
        OnNextModal(&d.dlg, [&](QWidget* modal) {
            auto* editor = dynamic_cast<CIgnoreDialog*>(modal);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QString("Items to ignore"));
            Play(*editor, script, stayedOpen);
            // A failed check inside the callback leaves only the callback, so "ended" stays false
            // and the test fails after the click.
            ended = !editor->isVisible();
        });
        QTest::mouseClick(d.dlg.GetControl(IDC_IGNORE), Qt::LeftButton);
        QVERIFY(ended);
        QVERIFY(stayedOpen);  // Enter in the name field never ends the editor
        QCOMPARE(test::QStrings(d.dlg.m_ignoreList), expected);
        // With no text expected, not a single message may have been shown; otherwise there must be
        // exactly one, compared by its beginning alone.
        if (said.isEmpty()) {
            QCOMPARE(d.messages.shown, QStringList{});
        } else {
            QCOMPARE(d.messages.shown.size(), 1);
            QVERIFY2(d.messages.shown[0].startsWith(said), qPrintable(d.messages.shown[0]));
        }
    }

    void selectingARowEnablesDeleteAndShowsTheName() {
        CIgnoreDialog editor;
        // The working list is filled before Create, which copies the names into the list control.
        // The editor runs here without the main dialog and without being modal.
        editor.m_workingList = {"a", "b"};
        editor.Create();
        editor.show();
        QWidget* deleteButton = editor.GetControl(IDC_DELETE);
        auto* field = qobject_cast<QLineEdit*>(editor.GetControl(IDC_NAME));
        QVERIFY(!deleteButton->isEnabled());
        QCOMPARE(editor.m_namesList.GetItemCount(), 2);
        // Play needs somewhere to report to; the value is not looked at here.
        bool open = false;
        Play(editor, "select:1", open);
        QVERIFY(deleteButton->isEnabled());
        QCOMPARE(field->text(), QString("b"));
        Play(editor, "delete", open);
        QCOMPARE(field->text(), QString("b"));  // the deleted name stays in the field
        QCOMPARE(editor.m_namesList.GetItemCount(), 1);
        QVERIFY(editor.m_namesList.GetView()->header()->isHidden());
        CRect client;
        editor.m_namesList.GetClientRect(&client);
        // The only column is 50 pixels narrower than the client area: a client width of 200 gives
        // a column of 150.
        QCOMPARE(editor.m_namesList.GetView()->header()->sectionSize(0), client.Width() - 50);
    }

    // Both files are missing on Secondary. After the edit only "skip-me" is ignored, so
    // "Thumbs.db", ignored by default, is the one row reported. Had the run used the default list,
    // the row would be "skip-me".
    void editedListIsHonouredByTheNextStart() {
        TempTree t;
        t.Write("p/Thumbs.db", "t");
        t.Write("p/skip-me", "s");
        t.Folder("s");
        Dialog d;
        OnNextModal(&d.dlg, [](QWidget* modal) {
            bool open;
            Play(*qobject_cast<CDialog*>(modal), "select:0|delete|type:skip-me|add|ok", open);
        });
        // The editor has to close with OK before the run starts, as only then does the main dialog
        // hold the new names.
        QTest::mouseClick(d.dlg.GetControl(IDC_IGNORE), Qt::LeftButton);
        QCOMPARE(test::QStrings(d.dlg.m_ignoreList), QStringList{"skip-me"});
        d.Start(Q(t / "p"), Q(t / "s"));
        QCOMPARE(d.dlg.m_resultsList.GetItemCount(), 1);
        QCOMPARE(d.dlg.m_resultsList.GetItemText(0, 0), QString("Thumbs.db"));
    }
};

QTEST_MAIN(IgnoreDialogTest)
#include "ignore_dialog_test.moc"
