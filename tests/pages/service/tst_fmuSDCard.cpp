// The SD-card and authorization-key pages against the emulated register: the upload's blocks
// and end block, the stop, a failing block, formatting; the key's masking and its frames.

#include "support/PageFixture.h"

#include "kestrel/FileLimits.h"
#include "kestrel/ResultCodes.h"
#include "kestrel/TKestrel.h"
#include "kestrel/emulator/EmuControl.h"
#include "pages/service/fmuAuthKey.h"
#include "pages/service/fmuSDCard.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/forms/fmuTabbedPage.h"
#include "shell/main/fmuMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

using kestrel::Op;
using kestrel::emu::Control;
using kestrel::emu::Device;
using kestrel::emu::MainDevice;
namespace rc = kestrel::rc;

namespace {

// What the card holds for one file type: the number of stored blocks, their bytes joined in order,
// and whether the file was marked as ended.
struct CardFile
{
    int blocks = 0;
    QByteArray data;
    bool final = false;
};

CardFile cardFile(int type)
{
    CardFile r;
    // The emulated device can be used only inside the callback, so the result is collected through
    // the captured reference and returned afterwards.
    Control::withDevice(MainDevice, [&](Device &dev) {
        // The order is needed: SQL promises none by itself, and the blocks are joined into one
        // array for comparison with the file.
        auto st = dev.sql("SELECT data FROM sd_blocks WHERE file_type = ?1 ORDER BY block");
        st.bind(1, type);
        while (st.next()) {
            ++r.blocks;
            r.data += st.blob(0);
        }
        // A mark that was never set reads as false, so an unfinished upload and an empty card both
        // give a file that is not final.
        r.final = dev.value(QStringLiteral("sd.%1.final").arg(type), false).toBool();
    });
    return r;
}

QByteArray pattern(qsizetype size)
{
    QByteArray r(size, '\0');
    // The bytes depend on the position alone, so the expected content can be computed again
    // instead of being kept. They repeat every 256 bytes, while a block has 128: block 0 starts
    // with 0x80 and block 1 with 0x00, so two neighbours swapped would be noticed.
    for (qsizetype i = 0; i < size; ++i)
        r[i] = char((i * 7 + 0x80) & 0xFF); // bytes above 0x7F too
    return r;
}

// 32 hexadecimal digits, that is 16 bytes, the length the register accepts.
const QString Key = QStringLiteral("00112233445566778899AABBCCDDEEFF");

} // namespace

class tst_fmuSDCard : public PageTest
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString writeFile(qsizetype size)
    {
        // Named after the size: a second call with the same size writes the same file again.
        const QString name = m_dir.filePath(QStringLiteral("image%1.bin").arg(size));
        QFile f(name);
        // Ends the whole run. The function returns a string, so the check macros with their bare
        // return cannot be used, and going on without the file would only blur the cause.
        if (!f.open(QIODevice::WriteOnly) || f.write(pattern(size)) != size)
            qFatal("cannot write the image");
        return name;
    }

private Q_SLOTS:
    void placedInThePageTree()
    {
        TfmMain fm;
        auto *group = qobject_cast<TfmTabbedPage *>(fm.GroupPage(8));
        auto *sd = fm.Pages()->PageByClass<TfmSDCard>();
        auto *auth = fm.Pages()->PageByClass<TfmAuthKey>();
        QVERIFY(group && sd && auth);
        QVERIFY(group->isAncestorOf(sd));
        QVERIFY(group->isAncestorOf(auth));
        QCOMPARE(sd->windowTitle(), QStringLiteral("SD-карта"));
        QCOMPARE(auth->windowTitle(), QStringLiteral("Авторизация"));
        QVERIFY(!sd->btnStop->isEnabled());
        QVERIFY(sd->lblSuccess->isHidden());
    }

    void upload_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<bool>("endBlock");
        // 28672 is 224 * 128 exactly, and no end block is sent. 491521 is 3840 * 128 + 1, so block
        // 3841 carries a single byte and an end block follows. 30000 is 234 * 128 + 48, which
        // makes 235 blocks.
        QTest::newRow("loader of the least size") << "standard" << 0 << 28672 << 224 << false;
        QTest::newRow("firmware one byte over") << "standard" << 1 << 491521 << 3841 << true;
        QTest::newRow("loader 30000") << "standard" << 0 << 30000 << 235 << true;
        // The same size as the row before but without the end block, while the firmware on the
        // same profile does get one. Whether it is sent thus depends on the profile and the file
        // type, not just on the last block's length.
        QTest::newRow("loader 30000 on D.3") << "fw-D.3" << 0 << 30000 << 235 << false;
        QTest::newRow("firmware 491521 on D.3") << "fw-D.3" << 1 << 491521 << 3841 << true;
    }
    void upload()
    {
        QFETCH(QString, profile);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(int, blocks);
        QFETCH(bool, endBlock);
        Control::setProfile(profile);
        const QString name = writeFile(size);
        TfmSDCard page;
        page.OpenDialog = [&](QWidget *) { return name; };
        // Forgets whatever was recorded before, so the calls counted below belong to the upload.
        Control::clearCalls();
        clickButton(page, type == 0 ? "btnWriteLoader" : "btnWriteFirmware");
        QVERIFY(m_env->boxes->shown.isEmpty());
        const auto calls = Control::calls(Op::LoadBlockOnSDCard);
        // The end block is a further call of the same operation, after the data.
        QCOMPARE(calls.size(), blocks + (endBlock ? 1 : 0));
        const CardFile file = cardFile(type);
        // The end block is not stored as data: it sets the final mark, and the block count stays
        // that of the file.
        QCOMPARE(file.blocks, blocks);
        QCOMPARE(file.data, pattern(size));
        QCOMPARE(file.final, endBlock);
        // Numbers start at 0, so the last data block is at index blocks - 1 and carries that
        // number. The last entry of the list would not do, since it may be the end block.
        QCOMPARE(calls.at(blocks - 1).detail,
                 QStringLiteral("FileType=%1 BlockNumber=%2").arg(type).arg(blocks - 1));
        QCOMPARE(page.lblSuccess->text(), QStringLiteral("Запись прошла успешно"));
        QVERIFY(!page.lblSuccess->isHidden());
        QCOMPARE(page.Progress->value(), 100);
        QCOMPARE(page.lblLoading->text(), QStringLiteral("Загрузка: 100%"));
        QVERIFY(!page.btnStop->isEnabled());
        QVERIFY(page.btnWriteLoader->isEnabled());
    }

    void tooSmallFileIsRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        // One byte below the least size of each type: 28672 for the loader and 491520 for the
        // firmware.
        QTest::newRow("loader") << 0 << 28671;
        QTest::newRow("firmware") << 1 << 491519;
    }
    void tooSmallFileIsRefused()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        const QString name = writeFile(size);
        TfmSDCard page;
        page.OpenDialog = [&](QWidget *) { return name; };
        clickButton(page, type == 0 ? "btnWriteLoader" : "btnWriteFirmware");
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.first().text, QStringLiteral("Invalid file size"));
        // The size is checked before anything is sent, so a refused file leaves the card as it
        // was.
        QVERIFY(Control::calls(Op::LoadBlockOnSDCard).isEmpty());
        QVERIFY(page.lblSuccess->isHidden());
    }

    // "Прервать" after the tenth block, or the main window closing then: the card keeps an
    // unfinished file of ten blocks.
    void stopAfterTenBlocks_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("Прервать") << false;
        QTest::newRow("window closing") << true;
    }
    void stopAfterTenBlocks()
    {
        QFETCH(bool, closing);
        // This size needs 235 blocks, so the stop after ten comes well before the end.
        const QString name = writeFile(30000);
        TfmSDCard page;
        page.OpenDialog = [&](QWidget *) { return name; };
        // The handler is called from within the upload's loop, which is the only moment when Stop
        // can be pressed here. It also sees at each block that the button is enabled; a failed
        // check there leaves just the handler.
        connect(&page, &TfmSDCard::blockSent, &page, [&page, closing](int count) {
            QVERIFY(page.btnStop->isEnabled());
            if (count != 10)
                return;
            // What the main window does when it is closed during a loop.
            if (closing)
                TLongLoop::StopAll();
            else
                page.btnStop->click();
        });
        clickButton(page, "btnWriteLoader");
        // Both ways of stopping end alike, with one box about the cancelled operation.
        QCOMPARE(m_env->boxes->shown.size(), 1);
        QCOMPARE(m_env->boxes->shown.first().text, QStringLiteral("Операция отменена"));
        // Blocks 0 to 9 went out, and the driver already holds the number of the next one.
        QCOMPARE(int(Driver().BlockNumber), 10);
        QCOMPARE(Control::calls(Op::LoadBlockOnSDCard).size(), 10);
        const CardFile file = cardFile(0);
        QCOMPARE(file.blocks, 10);
        // A stopped upload must not send the end block: it would mark a file of ten blocks as
        // complete.
        QVERIFY(!file.final);
        QVERIFY(!page.btnStop->isEnabled());
    }

    void failingBlockShowsTheError()
    {
        const QString name = writeFile(28672);
        TfmSDCard page;
        page.OpenDialog = [&](QWidget *) { return name; };
        Control::injectResult(Op::LoadBlockOnSDCard, rc::Unsupported);
        clickButton(page, "btnWriteLoader");
        QVERIFY(m_env->boxes->shown.isEmpty()); // Check ends silently
        // The label used for success carries the error text as well, so it being visible does not
        // by itself mean that the upload went well.
        QCOMPARE(page.lblSuccess->text(), QStringLiteral("Ошибка: ") + kestrel::rc::text(rc::Unsupported));
        QVERIFY(!page.lblSuccess->isHidden());
        // The first refusal ends the upload: the block is not repeated and the next one is not
        // sent.
        QCOMPARE(Control::calls(Op::LoadBlockOnSDCard).size(), 1);
    }

    // The emulated card holds each of its two files up to 16 MiB; a block past that is refused
    // and says why, and a new file starts from nothing.
    void cardCapacity()
    {
        // A driver of its own, used without a page, so each block's type, number and length can be
        // chosen freely.
        TKestrel drv;
        auto block = [&drv](int type, int number, qsizetype size) {
            drv.FileType = type;
            drv.BlockNumber = number;
            drv.BlockData = QByteArray(size, 'x');
            return drv.LoadBlockOnSDCard();
        };
        QCOMPARE(block(1, 0, 128), 0);
        // As if the firmware file had grown to 100 bytes short of the capacity.
        Control::withDevice(MainDevice, [](Device &dev) {
            // The stored size is set directly, which spares the test from sending 16 MiB. The
            // blocks themselves are not changed, so the count stays 1.
            dev.setValue(QStringLiteral("sd.1.size"), kestrel::MaxFirmwareFileSize - 100);
        });
        // 100 bytes are left: 101 are refused whole and not cut to fit. After that exactly 100 are
        // taken under the same number, so the refusal did not use it up, and then a single byte is
        // too much.
        QCOMPARE(block(1, 1, 101), rc::BadParams);
        QCOMPARE(drv.ResultCodeDescription.value(),
                 kestrel::rc::text(rc::BadParams) + QStringLiteral(": на SD-карте нет места: файл больше 16 МБ"));
        QCOMPARE(cardFile(1).blocks, 1);
        QCOMPARE(block(1, 1, 100), 0);
        QCOMPARE(block(1, 2, 1), rc::BadParams);
        QCOMPARE(block(0, 0, 128), 0); // the boot loader is a file of its own
        // Block 0 starts the file again and with it the size count; otherwise neither this block
        // nor the next would fit into the full file.
        QCOMPARE(block(1, 0, 128), 0);
        QCOMPARE(block(1, 1, 128), 0);
        QCOMPARE(cardFile(1).blocks, 2);
    }

    void cancelledDialogSendsNothing()
    {
        TfmSDCard page;
        // An empty name is what a cancelled dialog gives.
        page.OpenDialog = [](QWidget *) { return QString(); };
        clickButton(page, "btnWriteFirmware");
        QVERIFY(Control::calls().isEmpty());
    }

    void formatClearsTheCard()
    {
        const QString name = writeFile(28672);
        TfmSDCard page;
        page.OpenDialog = [&](QWidget *) { return name; };
        clickButton(page, "btnWriteLoader");
        // Makes sure there is something to erase, so the zero after formatting means something.
        QCOMPARE(cardFile(0).blocks, 224);
        clickButton(page, "btnFormatSDCard");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(QString(Driver().ECRInput), QStringLiteral("FE 04 00 00 00 00"));
        QCOMPARE(cardFile(0).blocks, 0);
    }

    // Block rules of the register: the next number only, at most 128 bytes, a known type.
    void blockRules()
    {
        // The driver is used directly here, since the page sends its blocks in the right order by
        // itself.
        TDriver &drv = Driver();
        drv.FileType = 1;
        drv.BlockNumber = 1;
        drv.BlockData = QByteArray(10, 'a');
        QCOMPARE(drv.LoadBlockOnSDCard(), rc::BadParams); // no block 0 yet
        drv.BlockNumber = 0;
        QCOMPARE(drv.LoadBlockOnSDCard(), 0);
        // A successful send does not advance the number. The caller has to do it, and sending
        // again without that would repeat block 0.
        QCOMPARE(int(drv.BlockNumber), 0); // left as it was
        // Block 1 is the next in turn, so 2 would leave a gap and is refused.
        drv.BlockNumber = 2;
        QCOMPARE(drv.LoadBlockOnSDCard(), rc::BadParams);
        // The number is the right one now, so the refusal can only be due to the 129 bytes.
        drv.BlockNumber = 1;
        drv.BlockData = QByteArray(129, 'a');
        QCOMPARE(drv.LoadBlockOnSDCard(), rc::BadParams);
        drv.FileType = 2;
        drv.BlockData = QByteArray(1, 'a');
        QCOMPARE(drv.LoadBlockOnSDCard(), rc::BadParams);
    }

    void authKeyPage()
    {
        TfmAuthKey page;
        QCOMPARE(page.edtAuthKey->echoMode(), QLineEdit::Password);
        QCOMPARE(GetTag(page.edtAuthKey), TagNotStored);
        page.edtAuthKey->setText(Key);
        clickButton(page, "btnWriteAuthKey");
        QCOMPARE(int(Driver().ResultCode), 0);
        // After a successful write the key does not stay in the field.
        QCOMPARE(page.edtAuthKey->text(), QString());
        // The driver keeps the last frame as readable text, with a space between the bytes. The
        // key is searched for in that form, and the frame is printed if it is found.
        QVERIFY2(!QString(Driver().ECRInput).contains(QStringLiteral("00 11 22 33 44")), qPrintable(Driver().ECRInput));

        // A key is set: writing again is refused and the field keeps the text.
        page.edtAuthKey->setText(Key);
        clickButton(page, "btnWriteAuthKey");
        QVERIFY(int(Driver().ResultCode) != 0);
        // After a refusal the text is kept, so the user can go on with the same key; the next
        // button uses it without new input.
        QCOMPARE(page.edtAuthKey->text(), Key);
        clickButton(page, "btnRewriteAuthKey");
        QCOMPARE(int(Driver().ResultCode), 0);
        QCOMPARE(page.edtAuthKey->text(), QString());
        // Looks for bytes from the later part of the key, where the check after the first write
        // looked at its beginning.
        QVERIFY(!QString(Driver().ECRInput).contains(QStringLiteral("AA BB CC")));

        // After the reset no key is set, so the plain write, refused above, is accepted again.
        clickButton(page, "btnResetAuthKey");
        QCOMPARE(int(Driver().ResultCode), 0);
        page.edtAuthKey->setText(Key);
        clickButton(page, "btnWriteAuthKey");
        QCOMPARE(int(Driver().ResultCode), 0);
        QVERIFY(m_env->boxes->shown.isEmpty());
    }

    void authKeyOfAnotherLengthIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        // Two digits make a byte: 30 digits are 15 bytes, and the next row's 34 are 17.
        QTest::newRow("15 bytes") << Key.left(30);
        QTest::newRow("17 bytes") << Key + QStringLiteral("00");
        // The length is right at 32 characters and the first two are not hexadecimal digits, so
        // counting characters alone would let it pass.
        QTest::newRow("not hex") << QStringLiteral("ZZ") + Key.mid(2);
        QTest::newRow("empty") << QString();
    }
    void authKeyOfAnotherLengthIsRefused()
    {
        QFETCH(QString, key);
        TfmAuthKey page;
        page.edtAuthKey->setText(key);
        // The rewrite button is used because it also works with a key already set, so the refusal
        // is due to the key's form.
        clickButton(page, "btnRewriteAuthKey");
        QCOMPARE(int(Driver().ResultCode), rc::BadParams);
        // The refused text stays as typed and can be corrected.
        QCOMPARE(page.edtAuthKey->text(), key);
    }
};

QTEST_MAIN(tst_fmuSDCard)
#include "tst_fmuSDCard.moc"
