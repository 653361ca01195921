// Every reader of a user-chosen file in Tarvik and its driver, over the files that must never be
// read (a FIFO with or without a writer, /dev/zero, a folder, a file one byte over the reader's
// limit) and a file exactly at the limit, which gets past the file checks. Pages are driven where
// they take the file name from a replaceable dialog; the rest is the reader the page calls.

#include "support/PageFixture.h"
#include "support/UserFileCases.h"

#include "kestrel/FileLimits.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "kestrel/emulator/EmuFontsFile.h"
#include "kestrel/emulator/EmuGraphics.h"
#include "kestrel/emulator/EmuTableIO.h"
#include "pages/printing/core/BarcodeData.h"
#include "pages/printing/core/ImageRaster.h"
#include "pages/printing/core/TextFile.h"
#include "pages/printing/fmuPrintText.h"
#include "pages/service/fmuDump.h"
#include "pages/service/fmuFirmwareUpdate.h"
#include "pages/service/fmuSDCard.h"
#include "shell/core/UserError.h"

#include <QLineEdit>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
namespace rc = kestrel::rc;

namespace {

// What the operator reads after pointing the reader at the file; empty: the file was taken.
using ReadFn = std::function<QString(const QString &Path, ScriptedMessageBoxes &Boxes)>;

struct Reader
{
    const char *name;
    qint64 limit;
    ReadFn read;
    // A larger file is an answer, not a refusal (a reference dump that differs).
    QString overLimitAnswer = QString();
};

QString driverResult(TKestrel &Drv, int Code) { return Code == rc::Ok ? QString() : Drv.ResultCodeDescription.value(); }

QString raised(const std::function<void()> &Read)
{
    try {
        Read();
    } catch (const UserError &e) {
        return e.message();
    }
    return QString();
}

QString firstBox(const ScriptedMessageBoxes &Boxes) { return Boxes.shown.isEmpty() ? QString() : Boxes.shown.first().text; }

constexpr qint64 DumpSize = 4096;

const QList<Reader> &readers()
{
    static const QList<Reader> list = {
        {"table import", kestrel::emu::tableio::MaxFileSize,
         [](const QString &path, ScriptedMessageBoxes &) {
             TKestrel drv;
             drv.FileName = path;
             return driverResult(drv, drv.ImportTables());
         }},
        {"font", kestrel::emu::fonts::MaxFontFileSize,
         [](const QString &path, ScriptedMessageBoxes &) {
             TKestrel drv;
             drv.FileName = path;
             return driverResult(drv, drv.LoadFont());
         }},
        {"driver's picture", kestrel::emu::graphics::MaxImageFileSize,
         [](const QString &path, ScriptedMessageBoxes &) {
             TKestrel drv;
             drv.FileName = path;
             drv.LineNumber = 4;
             drv.CenterImage = false;
             return driverResult(drv, drv.LoadImage());
         }},
        {"firmware update", kestrel::MaxFirmwareFileSize,
         [](const QString &path, ScriptedMessageBoxes &) {
             TKestrel drv;
             drv.FileName = path;
             drv.UpdateFirmwareMethod = 0; // DFU: not over the RS-232 link, so nothing runs
             return drv.UpdateFirmware() == rc::Ok ? QString() : drv.UpdateFirmwareStatusMessage.value();
         }},
        {"firmware page", kestrel::MaxFirmwareFileSize,
         [](const QString &path, ScriptedMessageBoxes &boxes) {
             TfmFirmwareUpdate page;
             page.edtFileName->setText(path);
             clickButton(page, "btnUpdateFirmware");
             return firstBox(boxes);
         }},
        {"SD card page", kestrel::MaxFirmwareFileSize,
         [](const QString &path, ScriptedMessageBoxes &boxes) {
             // A file that is read fails at its first block rather than sending 16 MiB.
             Control::injectResult(Op::LoadBlockOnSDCard, rc::BadParams);
             TfmSDCard page;
             page.OpenDialog = [&path](QWidget *) { return path; };
             clickButton(page, "btnWriteFirmware");
             return firstBox(boxes);
         }},
        {"text page", MaxTextFileSize,
         [](const QString &path, ScriptedMessageBoxes &boxes) {
             TfmPrintText page;
             page.OpenDialog = [&path](QWidget *) { return path; };
             clickButton(page, "btnOpenFile");
             return firstBox(boxes);
         }},
        {"barcode data", MaxBarcodeFileSize,
         [](const QString &path, ScriptedMessageBoxes &) { return raised([&] { ReadBarcodeFile(path); }); }},
        {"picture", MaxPictureFileSize,
         [](const QString &path, ScriptedMessageBoxes &) { return raised([&] { LoadPicture(path); }); }},
        {"reference dump", DumpSize,
         [](const QString &path, ScriptedMessageBoxes &boxes) {
             TfmDump dlg;
             dlg.SetDump(QByteArray(DumpSize, '\0'));
             dlg.OpenDialog = [&path](QWidget *) { return path; };
             clickButton(dlg, "btnCompare");
             const QString shown = firstBox(boxes);
             return shown == QStringLiteral("Прошивка совпадает с эталонной.") ? QString() : shown;
         },
         QStringLiteral("Прошивка не совпадает с эталонной.")},
    };
    return list;
}

} // namespace

class tst_UserFileReaders : public PageTest
{
    Q_OBJECT

private Q_SLOTS:
    void refusedWithoutReading_data() { addUserFileReaderRows(readers()); }
    void refusedWithoutReading()
    {
        QFETCH(int, reader);
        QFETCH(UserFileCase, kind);
        const Reader &r = readers()[reader];
        checkUserFileReader(kind, r.limit, [&](const QString &path) { return r.read(path, *m_env->boxes); },
                            r.overLimitAnswer);
    }
};

QTEST_MAIN(tst_UserFileReaders)
#include "tst_UserFileReaders.moc"
