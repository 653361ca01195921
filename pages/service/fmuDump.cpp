/*
 * Shows a binary dump in a modal grid and lets the user save it to a file or check it against a
 * reference file. ShowDumpDlg is the way in: it builds the form, hands it the bytes through
 * SetDump and runs it until it closes. The form keeps the bytes in FDump, which feeds the grid
 * model, the saving and the comparison alike. File errors leave the handlers as UserError, while a
 * cancelled file dialog simply ends them.
 */
#include "pages/service/fmuDump.h"

#include "pages/service/core/ServiceTools.h"

#include "common/widgets/FileDialogs.h"
#include "common/widgets/MessageBoxes.h"
#include "shell/core/LangUtils.h"
#include "shell/core/UserError.h"
#include "shell/forms/untRequest.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QStringList AllFiles() { return {Translate("Все файлы(*.*)")}; }

QString AskReferenceFile(QWidget *Parent)
{
    return AskOpenFileName(Parent, AllFiles(), QString(), GetRes("Выбрать эталонный файл"));
}

} // namespace

// The real file dialogs are installed as defaults here, so a caller has to replace them only to
// avoid showing a dialog.
TfmDump::TfmDump(QWidget *AOwner) : TBaseForm(AOwner), SaveDialog(AskSaveDump), OpenDialog(AskReferenceFile)
{
    setObjectName(QStringLiteral("fmDump"));
    setWindowTitle(GetRes("Дамп"));

    auto *layout = new QVBoxLayout(this);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    btnSave = new QPushButton(GetRes("Сохранить"), pnlTop);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCompare = new QPushButton(GetRes("Сравнить с эталоном"), pnlTop);
    btnCompare->setObjectName(QStringLiteral("btnCompare"));
    top->addWidget(btnSave);
    top->addWidget(btnCompare);
    top->addStretch(1);
    layout->addWidget(pnlTop);
    connectHandler(btnSave, &QPushButton::clicked, this, &TfmDump::btnSaveClick);
    connectHandler(btnCompare, &QPushButton::clicked, this, &TfmDump::btnCompareClick);

    Model = new TDumpModel(this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(GetRes("Дамп"));
    Grid->setModel(Model);
    Grid->verticalHeader()->hide();
    // The default of 24 pixels suits a byte column; column 0 gets 60 of its own on top of it.
    // Sixteen byte columns then take 16 * 24 = 384 pixels.
    Grid->horizontalHeader()->setDefaultSectionSize(24);
    Grid->verticalHeader()->setDefaultSectionSize(18);
    Grid->setColumnWidth(0, 60);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    layout->addWidget(Grid, 1);
    resize(540, 420);
}

// Keeps its own QByteArray, so the caller's may go away while the form is open.
void TfmDump::SetDump(const QByteArray &Dump)
{
    FDump = Dump;
    UpdatePage();
}

void TfmDump::UpdatePage()
{
    Model->SetDump(FDump);
    // Set again after the model has taken the new dump, since a model reset can bring the columns
    // back to the default width.
    Grid->setColumnWidth(0, 60);
}

void TfmDump::btnSaveClick()
{
    // An unset function counts as a cancelled dialog; calling an empty std::function would throw.
    const QString name = SaveDialog ? SaveDialog(this) : QString();
    if (!name.isEmpty())
        WriteDumpFile(name, FDump);
}

void TfmDump::btnCompareClick()
{
    const QString name = OpenDialog ? OpenDialog(this) : QString();
    if (name.isEmpty())
        return;
    bool equal = false;
    QString error;
    // The return value tells whether the comparison could be made, and equal holds its outcome. A
    // file that differs is therefore a normal answer with a message, not an error.
    if (!DumpEqualsFile(FDump, name, equal, error))
        throw UserError(error);
    ShowMessage(this, ApplicationTitle(),
                equal ? GetRes("Прошивка совпадает с эталонной.") : GetRes("Прошивка не совпадает с эталонной."),
                QMessageBox::Information, QMessageBox::Ok);
}

void ShowDumpDlg(QWidget *Owner, const QByteArray &Dump)
{
    TfmDump dlg(Owner);
    dlg.SetDump(Dump);
    // Both centres are subtracted to get the top left corner. An owner window at (100, 100) of
    // 1000 by 800 has its centre at (599, 499); a 540 by 420 dialog has its own at (269, 209), so
    // it moves to (330, 290). Without an owner the position is left to the window system.
    if (QWidget *window = Owner ? Owner->window() : nullptr)
        dlg.move(window->geometry().center() - dlg.rect().center());
    ExecModal(dlg);
}

QString AskSaveDump(QWidget *Parent) { return AskSaveFileName(Parent, AllFiles(), QString()); }

void WriteDumpFile(const QString &FileName, const QByteArray &Dump)
{
    QString error;
    if (!SaveDumpFile(FileName, Dump, error))
        throw UserError(GetRes("Не удалось записать файл ") + FileName + QStringLiteral(": ") + error);
}
