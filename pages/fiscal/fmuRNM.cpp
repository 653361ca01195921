/*
 * Collects the register's number, the INN and the serial number as text and shows the registration
 * number GenerateRNM computes from them. The calculation works on bytes, so the inputs are encoded
 * to windows-1251 and the result is decoded from it. The serial number can be typed or fetched
 * from the register through the shared driver.
 */
#include "pages/fiscal/fmuRNM.h"

#include "pages/fiscal/core/RNMGenerator.h"
#include "pages/service/ServicePageParts.h"
#include "shell/core/untDriver.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QByteArray ToCp1251(const QString &Text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(Text);
}

} // namespace

TfmRNM::TfmRNM(QWidget *AOwner) : TPage(AOwner)
{
    setObjectName(QStringLiteral("fmRNM"));
    setWindowTitle(N_("РНМ"));

    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Digits and "." only, pasted text included.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    // Takes the member pointer by reference, so the call itself fills in the field. The three
    // inputs share one validator, which the page owns.
    auto input = [&](QLineEdit *&edit, const char *name, int limit, const char *caption) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(limit);
        edit->setValidator(digits);
        AddGridRow(this, grid, row, caption, edit);
    };
    input(edtINN, "edtINN", 12, N_NOOP("ИНН (макс. 12 симв.):"));
    input(edtSerial, "edtSerial", 20, N_NOOP("Зав. Номер ККТ (макс 20 симв.):"));
    input(edtNumber, "edtNumber", 10, N_NOOP("Номер ККТ (макс. 10 симв.):"));

    edtRNM = new QLineEdit(this);
    edtRNM->setObjectName(QStringLiteral("edtRNM"));
    edtRNM->setReadOnly(true);
    QPalette pal = edtRNM->palette();
    // The button colour as background marks the field as an output.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    edtRNM->setPalette(pal);
    AddGridRow(this, grid, row, N_NOOP("РНМ:"), edtRNM);

    btnGenerateRNM = NewRequestButton(this, "btnGenerateRNM", "Сгенерировать РНМ", "", &TfmRNM::btnGenerateRNMClick);
    btnReadSerialNumber = NewRequestButton(this, "btnReadSerialNumber", "Запросить зав. номер", "ReadSerialNumber",
                                           &TfmRNM::btnReadSerialNumberClick);
    grid->addWidget(btnGenerateRNM, row, 1, 1, 2, Qt::AlignRight);
    grid->addWidget(btnReadSerialNumber, 1, 3);
    grid->setRowStretch(row + 1, 1);
}

void TfmRNM::btnGenerateRNMClick()
{
    // The arguments go as number, INN, serial number, which is not the order of the fields on the
    // page. All three are strings, so the compiler would not notice a swap.
    const QByteArray rnm = GenerateRNM(ToCp1251(edtNumber->text()), ToCp1251(edtINN->text()), ToCp1251(edtSerial->text()));
    QStringDecoder decoder("windows-1251");
    edtRNM->setText(decoder.decode(rnm));
}

void TfmRNM::btnReadSerialNumberClick()
{
    TDriver &drv = Driver();
    // The result is checked before the property is read. setText does not apply the validator, but
    // it does cut the text to the field's 20 characters.
    drv.Check(drv.ReadSerialNumber());
    edtSerial->setText(drv.SerialNumber);
}
