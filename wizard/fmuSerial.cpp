/*
 * Shows the register's factory serial number, or takes one from the operator and writes it if the
 * register has none. FormShow reads the number and locks the field when one is present. While the
 * field is open, eventFilter limits typing to digits and reduces a scanner line to the serial on
 * Enter. Next asks the register again and calls WriteSerialNumber only if it is still blank, then
 * picks the following page by BriskMode.
 */
#include "wizard/fmuSerial.h"

#include "common/widgets/MessageBoxes.h"
#include "wizard/core/DriverLink.h"
#include "wizard/core/StatusChecks.h"
#include "wizard/core/untDriver.h"
#include "wizard/fmuKKTParamsBrisk.h"
#include "wizard/fmuSelectClientType.h"
#include "wizard/PageControls.h"
#include "wizard/WizardFonts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morwen {

namespace {

// Keys a scanner or the operator may type: the edit itself takes digits only, a pasted
// scanner line ("a;b;serial") may hold more and is cut on Enter.
bool KeyPasses(const QKeyEvent *AEvent)
{
    if (AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return true; // shortcuts: select all, copy, undo
    const QString text = AEvent->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return true; // movement and editing keys (Backspace, Delete)
    // Compared with the ASCII range on purpose: QChar's isDigit would also accept digits of other
    // scripts.
    const QChar ch = text.at(0);
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

} // namespace

TfmEnterSerial::TfmEnterSerial(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmEnterSerial"));
    setWindowTitle(QStringLiteral("Введите заводской номер"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 16);
    auto *row = new QGridLayout;
    lbl1 = new QLabel(QStringLiteral("Заводской номер:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edtSerial = new QLineEdit(this);
    edtSerial->setObjectName(QStringLiteral("edtSerial"));
    edtSerial->setFont(BoldArial(16));
    edtSerial->setMaxLength(20);
    edtSerial->setMinimumWidth(260);
    // The page sees the edit's key presses before the edit does, which is what lets eventFilter
    // drop them.
    edtSerial->installEventFilter(this);
    SetButtonFaceWhenDisabled(edtSerial);
    lbl1->setBuddy(edtSerial);
    row->addWidget(lbl1, 0, 0);
    row->addWidget(edtSerial, 0, 1);
    row->setColumnStretch(2, 1);
    layout->addLayout(row);

    lblSerialEntered = new QLabel(QStringLiteral("Заводской номер уже введен. Нажмите \"Далее\""), this);
    lblSerialEntered->setObjectName(QStringLiteral("lblSerialEntered"));
    lblSerialEntered->hide();
    layout->addSpacing(12);
    layout->addWidget(lblSerialEntered);
    layout->addStretch(1);
}

bool TfmEnterSerial::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == edtSerial && AEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            edtSerial->setText(ExtractSerial(edtSerial->text()));
            edtSerial->end(false);
            // The key is consumed here, so Enter only tidies the field and goes no further.
            return true;
        }
        // Returning false hands the paste to the edit itself.
        if (key->matches(QKeySequence::Paste))
            return false;
        // Returning true swallows the key, so a letter never reaches the field.
        if (!KeyPasses(key))
            return true;
    }
    return TParamPage::eventFilter(AWatched, AEvent);
}

bool TfmEnterSerial::IsSerialEntered(QString &ASerial)
{
    TDisconnectAtEnd disconnect;
    TKestrel &drv = Driver();
    CheckResult(drv.ReadSerialNumber());
    // Filled even when the number is blank, because FormShow compares it with the one from the
    // last show.
    ASerial = drv.SerialNumber;
    return !IsBlankSerial(ASerial);
}

void TfmEnterSerial::FormShow()
{
    QString serial;
    const bool entered = IsSerialEntered(serial);
    lblSerialEntered->setVisible(entered);
    edtSerial->setEnabled(!entered);
    // The entry survives Back and Next on one register; another register, or the next run,
    // must not be offered a serial number meant for an earlier one (Next writes it for good).
    const int run = Controller().RunNumber;
    // Number typed, then Back and Next in the same run with the same reading: neither branch
    // applies and the text stays. A higher run number clears it.
    if (entered)
        edtSerial->setText(serial);
    else if (run != FShownRun || serial != FShownSerial)
        edtSerial->clear();
    FShownRun = run;
    FShownSerial = serial;
}

void TfmEnterSerial::WriteSerialNumber()
{
    // An empty field is no error: nothing is written and Next still moves on.
    if (edtSerial->text().isEmpty())
        return;
    const QString serial = ExtractSerial(edtSerial->text());
    TDisconnectAtEnd disconnect;
    TKestrel &drv = Driver();
    // Read once more right before writing, because the number cannot be changed afterwards. The
    // reading lands in the same driver property that carries the new number, so it is copied out
    // before that property is set.
    CheckResult(drv.ReadSerialNumber());
    const QString current = drv.SerialNumber;
    if (IsBlankSerial(current)) {
        drv.SerialNumber = serial;
        CheckResult(drv.SetSerialNumber());
        ShowMessage(window(), QString(), QStringLiteral("Заводской номер успешно введен!\r\nПерезагрузите устройство"));
    } else {
        ShowMessage(window(), QStringLiteral("Внимание"), QStringLiteral("Заводской номер уже введен!\r\n") + current,
                    QMessageBox::Critical);
    }
}

void TfmEnterSerial::Next()
{
    QString serial;
    // Asks the register instead of relying on what FormShow found, which may be out of date by
    // now.
    if (!IsSerialEntered(serial))
        WriteSerialNumber();
    TController &c = Controller();
    c.NextPageClass = c.BriskMode ? PageClass<TfmKKTParamsBrisk>() : PageClass<TfmSelectClientType>();
}

} // namespace morwen
