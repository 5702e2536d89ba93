// "Copy": brings the first selected row's entry across to the side that lacks it, on a thread
// of its own. While it runs, "Copy" reads "Stop", the list shows its progress, and nothing
// else can be changed.

#include <QLocale>
#include <QPushButton>

#include "app/DifferenceRecord.h"
#include "app/NativeText.h"
#include "app/ParvexDlg.h"
#include "res/resource.h"
#include "results/CopyReport.h"
#include "results/ResultRow.h"

namespace parvex {

void CParvexDlg::OnCopy() {
    if (m_copy) {
        m_copy->Stop();  // ends within the file at hand, which is removed
        return;
    }
    const int item = m_resultsList.GetNextItem(-1, LVNI_SELECTED);
    if (item == -1) {
        return;
    }
    const auto* record = dynamic_cast<const DifferenceRecord*>(m_resultsList.GetItemRecord(item));
    if (!record) {
        return;
    }
    const Difference difference = record->Get();
    // The roots the row's run compared, whatever the edit boxes hold now.
    if (const std::string refusal = RefuseCopy(difference, m_rowsPrimaryRoot, m_rowsSecondaryRoot);
        !refusal.empty()) {
        MessageBox(QString::fromStdString(refusal));
        return;
    }
    std::optional<CopyRequest> request =
        PlanCopy(difference, m_rowsPrimaryRoot, m_rowsSecondaryRoot);
    if (!request) {
        return;
    }
    m_copyRecord = record;
    m_copy = std::make_unique<CopyRun>(*m_fileSystem, std::move(*request));
    connect(m_copy.get(), &CopyRun::Finished, this, &CParvexDlg::OnCopyFinished);
    m_runClock.start();
    SetCopying(true);
    ShowProgress();
}

// The row of the copy's record: where it was, unless the list changed meanwhile.
int CParvexDlg::RowOf(const ListRecord* record) const {
    for (int row = 0; row < m_resultsList.GetItemCount(); ++row) {
        if (m_resultsList.GetItemRecord(row) == record) {
            return row;
        }
    }
    return -1;
}

void CParvexDlg::OnCopyFinished() {
    const std::unique_ptr<CopyRun> copy = std::move(m_copy);
    const int row = RowOf(std::exchange(m_copyRecord, nullptr));
    const bool complete = copy->Error().isEmpty() && copy->Outcome().Complete();
    if (complete && row != -1) {
        m_resultsList.DeleteItem(row);
    }
    SetCopying(false);  // after the row went, so the buttons follow what is still selected
    if (!copy->Error().isEmpty()) {
        MessageBox(copy->Error());
    } else if (!complete) {
        MessageBox(QString::fromStdString(DescribeCopy(copy->Request(), copy->Outcome())));
    }
}

QString CParvexDlg::CopyProgressText() const {
    const CopyProgress& progress = m_copy->Progress();
    if (progress.Cancelled()) {
        return tr("Stopping the copy...");
    }
    const QLocale locale;
    return tr("Copying... %1 s: %2 files, %3 copied\n%4")
        .arg(m_runClock.elapsed() / 1000)
        .arg(progress.Files())
        .arg(locale.formattedDataSize(static_cast<qint64>(progress.Bytes())))
        .arg(ToVisible(progress.File()));
}

// While a copy runs only "Copy", now "Stop", answers; the list keeps its rows in place.
void CParvexDlg::SetCopying(bool copying) {
    for (const int id : {IDC_PRIMARY, IDC_SECONDARY, IDC_PICK_PRIMARY, IDC_PICK_SECONDARY,
                         IDC_IGNORE, IDC_START, IDC_EXPLORE, IDC_RESULTS}) {
        GetDlgItem(id)->setEnabled(!copying);
    }
    qobject_cast<QPushButton*>(GetDlgItem(IDC_COPY))->setText(copying ? tr("Stop") : "Copy");
    if (copying) {
        m_runCursor.emplace();
        m_progressTimer.start(200);
        return;
    }
    m_progressTimer.stop();
    m_runCursor.reset();
    m_resultsList.GetView()->SetStatusText({});
    const bool selected = m_resultsList.GetNextItem(-1, LVNI_SELECTED) != -1;
    GetDlgItem(IDC_EXPLORE)->setEnabled(selected);
    GetDlgItem(IDC_COPY)->setEnabled(selected);
}

}  // namespace parvex
