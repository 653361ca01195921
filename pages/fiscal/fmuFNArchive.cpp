/*
 * Reads documents or notifications from the fiscal storage one at a time and gets them into a
 * file. Both jobs start through RunJob and poll FStopFlag, which the stop button sets while
 * ProcessMessages lets its click through. The archive job asks for the file name first and leaves
 * the writing to the driver, and a stop makes it return quietly. The notification job reads first,
 * then asks for a name, writes the file itself and confirms what it wrote; a stop there throws.
 */
#include "pages/fiscal/fmuFNArchive.h"

#include "common/VersionInfo.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/MessageBoxes.h"
#include "pages/fiscal/core/FNArchiveUtils.h"
#include "pages/fiscal/core/FNNotificationArchive.h"
#include "pages/fiscal/core/NotificationReader.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/core/UserError.h"
#include "shell/forms/FieldValues.h"
#include "shell/forms/SpinBoxes.h"
#include "shell/forms/untRequest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace {

QString ProgramName() { return QStringLiteral("Tessel: Kestrel ") + GetFileVersionInfoStr(); }

void FileSaved(QWidget *Parent) { ShowMessage(Parent, ApplicationTitle(), GetRes("Файл успешно сохранен")); }

// Throws instead of returning so that a stop inside ReadNotifications also leaves
// btnSaveNotificationsClick, before it can ask for a file or confirm anything.
[[noreturn]] void Interrupted() { throw UserError(GetRes("Прервано пользователем")); }

} // namespace

TfmFNArchive::TfmFNArchive(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmFNArchive"));
    setWindowTitle(N_("Архив ФН"));

    auto label = [this](QWidget *Buddy, const QString &Text) {
        auto *l = new QLabel(Text, this);
        l->setBuddy(Buddy);
        return l;
    };
    // The hints are driver method names in plain ASCII, so Latin-1 is enough; a null hint leaves
    // the button without a tooltip.
    auto button = [this](const char *Name, const QString &Caption, const char *Hint) {
        auto *b = new QPushButton(Caption, this);
        b->setObjectName(QString::fromLatin1(Name));
        if (Hint)
            b->setToolTip(QString::fromLatin1(Hint));
        return b;
    };
    auto spin = [this](const char *Name) { return NewSpinBox(this, Name, 1, 2147483647, 1); };
    auto edit = [this](const char *Name) {
        auto *e = new QLineEdit(QStringLiteral("1"), this);
        e->setObjectName(QString::fromLatin1(Name));
        e->setMaxLength(25);
        return e;
    };

    // FN archive export
    auto *archive = new QGroupBox(N_("Выгрузка архива ФН (для ЦРПТ)"), this);
    seFirstDocumentNumber = spin("seFirstDocumentNumber");
    seLastDocumentNumber = spin("seLastDocumentNumber");
    auto *btnReadLastDoc = button("btnReadLastDoc", N_("Прочитать номер последнего ФД"), "FNGetStatus");
    chkIncludeMarkingOnly = new QCheckBox(N_("Включать только чеки с тегом 1162"), this);
    chkIncludeMarkingOnly->setObjectName(QStringLiteral("chkIncludeMarkingOnly"));
    auto *btnReadFNArchive = button("btnReadFNArchive", N_("Прочитать и сохранить архив ФН в файл..."),
                                    "FNBeginReadArchive, FNReadArchiveItem, FNSaveArchive");
    {
        auto *grid = new QGridLayout(archive);
        grid->addWidget(label(seFirstDocumentNumber, N_("Номер первого ФД:")), 0, 0);
        grid->addWidget(seFirstDocumentNumber, 0, 1);
        grid->addWidget(label(seLastDocumentNumber, N_("Номер последнего ФД:")), 1, 0);
        grid->addWidget(seLastDocumentNumber, 1, 1);
        grid->addWidget(btnReadLastDoc, 1, 2);
        grid->addWidget(chkIncludeMarkingOnly, 2, 0, 1, 3);
        grid->addWidget(btnReadFNArchive, 3, 0, 1, 3);
        grid->setColumnStretch(1, 1);
    }

    // Notification export
    auto *notifications = new QGroupBox(N_("Отчет о реализации маркированного товара (ФФД 1.2)"), this);
    chkDownloadAll = new QCheckBox(N_("Выгрузить все уведомления"), this);
    chkDownloadAll->setObjectName(QStringLiteral("chkDownloadAll"));
    chkDownloadAll->setChecked(true);
    edtFirstNotification = edit("edtFirstNotification");
    edtNotificationCount = edit("edtNotificationCount");
    auto *btnGetNotificationCount =
        button("btnGetNotificationCount", N_("Запросить кол-во уведомлений"), "FNBeginReadNotifications");
    auto *btnSaveNotifications =
        button("btnSaveNotifications", N_("Выгрузить уведомления в файл..."),
               "FNBeginReadNotifications, FNReadNotificationBlock, FNConfirmNotificationRead");
    {
        auto *grid = new QGridLayout(notifications);
        grid->addWidget(chkDownloadAll, 0, 0, 1, 3);
        grid->addWidget(label(edtFirstNotification, N_("Номер первого увед.:")), 1, 0);
        grid->addWidget(edtFirstNotification, 1, 1);
        grid->addWidget(label(edtNotificationCount, N_("Кол-во уведомлений:")), 2, 0);
        grid->addWidget(edtNotificationCount, 2, 1);
        grid->addWidget(btnGetNotificationCount, 2, 2);
        grid->addWidget(btnSaveNotifications, 3, 0, 1, 3);
        grid->setColumnStretch(1, 1);
    }

    // Progress of either job
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(N_("Ход выполнения"));
    Progress->setTextVisible(false);
    lblPercent = new QLabel(QStringLiteral("0%"), this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    btnStop = button("btnStop", N_("Прервать"), nullptr);
    AddStopButton(btnStop);
    auto *progress = new QHBoxLayout;
    progress->addWidget(Progress, 1);
    progress->addWidget(lblPercent);
    progress->addWidget(btnStop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(archive);
    layout->addWidget(notifications);
    layout->addLayout(progress);
    layout->addStretch(1);

    // FilterIndex is a reference that carries the chosen filter back. The order of the two filters
    // matters: btnReadFNArchiveClick takes index 1 as the text form.
    ArchiveSaveDialog = [](QWidget *Parent, const QString &DefaultName, int &FilterIndex) {
        return AskSaveFileNameFilter(
            Parent, {GetRes("Отчет о считывании ФД (*.crpt)"), GetRes("Отчет о считывании ФД (*.txt)")},
            DefaultName, FilterIndex);
    };
    NotificationSaveDialog = [](QWidget *Parent, const QString &DefaultName) {
        return AskSaveFileName(Parent, {GetRes("Все файлы (*)")}, QStringLiteral("crpt2"), DefaultName);
    };

    connectRequest(btnReadLastDoc, this, &TfmFNArchive::btnReadLastDocClick);
    connectRequest(btnGetNotificationCount, this, &TfmFNArchive::btnGetNotificationCountClick);
    connect(btnReadFNArchive, &QPushButton::clicked, this, [this] { RunJob(&TfmFNArchive::btnReadFNArchiveClick); });
    connect(btnSaveNotifications, &QPushButton::clicked, this,
            [this] { RunJob(&TfmFNArchive::btnSaveNotificationsClick); });
    // A plain connection, not a request like the other buttons, because it must work while a job
    // is running. It just sets the flag; the loops notice it at their next test.
    connect(btnStop, &QPushButton::clicked, this, [this] { FStopFlag = true; });
    connect(chkDownloadAll, &QCheckBox::toggled, this, &TfmFNArchive::UpdateForm);
    // chkDownloadAll was ticked before its signal was connected, so the two fields are disabled by
    // this call.
    UpdateForm();
}

void TfmFNArchive::UpdatePage() { UpdateForm(); }

// The first number and the count limit the export only when not everything is wanted.
void TfmFNArchive::UpdateForm()
{
    const bool some = !chkDownloadAll->isChecked();
    edtFirstNotification->setEnabled(some);
    edtNotificationCount->setEnabled(some);
}

// The guard lives inside the request's lambda, so its scope is exactly the job and it is destroyed
// even when the job throws.
void TfmFNArchive::RunJob(void (TfmFNArchive::*Job)())
{
    RunRequest(this, [this, Job] {
        const TStopButtonOn stopOn(btnStop);
        (this->*Job)();
    });
}

// Used for reading and confirming alike. The percentage is left alone while the maximum is 0,
// since there is nothing to divide by; QProgressBar ignores a step past its maximum.
void TfmFNArchive::StepProgress()
{
    Progress->setValue(Progress->value() + 1);
    if (Progress->maximum() > 0)
        lblPercent->setText(PercentText(Progress->value(), Progress->maximum()));
}

// The status call fills DocumentNumber, which becomes the upper end of the range to read.
void TfmFNArchive::btnReadLastDocClick()
{
    TDriver &drv = Driver();
    Check(drv.FNGetStatus());
    seLastDocumentNumber->setValue(drv.DocumentNumber);
}

void TfmFNArchive::btnReadFNArchiveClick()
{
    const int first = seFirstDocumentNumber->value();
    const int last = seLastDocumentNumber->value();
    QString fileName;
    int filter = 0;
    {
        TDriver &drv = Driver();
        // Must precede the dialog: it fills SerialNumber, which goes into the proposed file name.
        Check(drv.FNGetStatus());
        fileName = ArchiveSaveDialog(this, GetDefaultFileName(drv.SerialNumber, first, last), filter);
    }
    if (fileName.isEmpty())
        return;
    // A reversed range would skip the loop below and go straight to saving without one document
    // read.
    if (last < first)
        throw UserError(GetRes("Номер последнего документа не может быть меньше номера первого документа"));

    lblPercent->setText(QStringLiteral("0%"));
    Progress->setRange(0, last - first);
    Progress->setValue(0);
    {
        TDriver &drv = Driver();
        Check(drv.ResetECR());
        Check(drv.FNBeginReadArchive());
    }
    // Cleared just before the loop, so a click left over from an earlier run can't end this one.
    FStopFlag = false;
    const TLongLoop loop(&FStopFlag);
    // Widened before the arithmetic: 1 to 2147483647 is computed without passing the int limit on
    // the way.
    const qint64 total = qint64(last) - first + 1;
    // The counter is 64 bits wide so that the loop can end when last is 2147483647: n then steps
    // to 2147483648, where an int would overflow.
    for (qint64 n = first; n <= last; ++n) {
        if (FStopFlag)
            return;
        {
            // Looked up again each time: the messages below may replace the driver.
            TDriver &drv = Driver();
            // The driver takes its arguments from fields, so the number is set before the call. n
            // is at most last here, so the cast loses nothing.
            drv.DocumentNumber = int(n);
            Check(drv.FNReadArchiveItem());
        }
        Progress->setValue(Progress->value() + 1);
        // For documents 5 to 8 the total is 4, and after document 6 this shows 2 of 4.
        lblPercent->setText(PercentText(n - first + 1, total));
        TLongLoop::ProcessMessages();
    }
    // A stop clicked during the last ProcessMessages ends the loop through its own condition, so
    // the flag is tested once more before saving.
    if (FStopFlag)
        return;
    TDriver &drv = Driver();
    // The extension follows the filter even when the name already carries it.
    drv.FileName = fileName + (filter == 1 ? QStringLiteral(".txt") : QStringLiteral(".crpt"));
    // Kept in step with the extension: filter 1 gives ".txt" and type 1, otherwise ".crpt" and 0.
    // These fields must be set before FNSaveArchive.
    drv.FNArchiveType = filter == 1 ? 1 : 0;
    drv.MarkingOnly = chkIncludeMarkingOnly->isChecked();
    Check(drv.FNSaveArchive());
    FileSaved(this);
}

// Shows what the FN reports as waiting: the number it starts from and how many there are. Both
// overwrite what the user typed.
void TfmFNArchive::btnGetNotificationCountClick()
{
    TDriver &drv = Driver();
    Check(drv.FNBeginReadNotifications());
    edtFirstNotification->setText(QString::number(drv.NotificationNumber));
    edtNotificationCount->setText(QString::number(drv.NotificationCount));
}

void TfmFNArchive::ReadNotifications(TFNNotificationArchive &Archive, int First, bool All, int Count)
{
    lblPercent->setText(QStringLiteral("0%"));
    Progress->setValue(0);
    FStopFlag = false;
    qint64 toRead = 0;
    {
        TDriver &drv = Driver();
        Check(drv.FNBeginReadNotifications());
        const int available = drv.NotificationNumber;
        // Takes off the part of the requested range that lies before what the FN still holds. With
        // First 5, Count 10 and 8 as the first available number, 5 to 7 are gone, so 10 - 3 = 7
        // are left to read. When First is available, the full Count stands.
        toRead = All ? qint64(drv.NotificationCount) : qint64(Count) - (available > First ? available - First : 0);
    }
    // Reading and confirming count one step each.
    Progress->setRange(0, int(qBound(qint64(0), toRead * 2, qint64(0x7FFFFFFF))));
    const TLongLoop loop(&FStopFlag);
    for (;;) {
        qint32 number = 0;
        QByteArray data;
        // Any result but Complete ends the reading without an error, and what has been collected
        // so far goes on to be saved.
        if (ReadNotification(Driver(), number, data) != TNotificationRead::Complete)
            break;
        // Earlier notifications have to be read to get past them, but they are not archived. They
        // therefore take no progress step and are not confirmed later.
        if (!All && number < First)
            continue;
        Archive.Add(number, data);
        StepProgress();
        if (Archive.Count() == toRead)
            break;
        if (FStopFlag)
            Interrupted();
        TLongLoop::ProcessMessages();
    }
}

void TfmFNArchive::btnSaveNotificationsClick()
{
    // Declared outside the block because the archive outlives the driver reference that supplies
    // its header data. Later steps fetch the driver anew, since messages handled in between may
    // replace it.
    std::unique_ptr<TFNNotificationArchive> archive;
    QString serial;
    {
        TDriver &drv = Driver();
        serial = drv.ReadTableStr(18, 1, 4);
        const int ffd = GetFFDVersion(drv);
        const QString rnm = drv.ReadTableStr(18, 1, 3);
        archive = std::make_unique<TFNNotificationArchive>(ProgramName(), rnm, serial, quint32(ffd));
    }
    const int count = IntOf(edtNotificationCount);
    const bool all = chkDownloadAll->isChecked();
    const int first = IntOf(edtFirstNotification);
    ReadNotifications(*archive, first, all, count);
    // With nothing collected the job ends before the dialog; the lookups of the first and last
    // item below rely on this.
    if (archive->Count() == 0)
        return;

    const auto &list = archive->Notifications();
    // The proposed name is built from the serial and the first and last numbers really read, not
    // from those typed in.
    const QString fileName = NotificationSaveDialog(
        this, NotificationFileName(serial, list.GetItem(0)->Number(),
                                   list.GetItem(list.GetCount() - 1)->Number()));
    // A cancelled dialog leaves the FN unconfirmed, as no confirmation has been sent yet.
    if (fileName.isEmpty())
        return;
    // The file is whole on disk before the FN may release anything.
    archive->SaveToFile(fileName);

    const TLongLoop loop(&FStopFlag);
    // Confirms exactly the archived notifications, in archive order, by number and checksum. If
    // one is refused, Check ends the job; the file and the confirmations already made remain.
    for (int i = 0; i < list.GetCount(); ++i) {
        {
            TDriver &drv = Driver();
            drv.NotificationNumber = list.GetItem(i)->Number();
            drv.CheckSum = list.GetItem(i)->GetCRC();
            Check(drv.FNConfirmNotificationRead());
        }
        StepProgress();
        // Tested after the confirmation, so the one in hand is completed. A stop drops the
        // remaining ones and the final message, but the file is already written.
        if (FStopFlag)
            Interrupted();
        TLongLoop::ProcessMessages();
    }
    FileSaved(this);
}
