/*
 * Creates the shared inputs and returns pointers to them, so that each page can read them and add
 * its own fields from row 4 on. Page is the parent of the inputs and deletes them; the struct owns
 * nothing. The type list comes back empty and is the caller's to fill.
 */
#include "pages/printing/BarcodeFields.h"

#include "pages/printing/LabelledInput.h"
#include "shell/core/LangUtils.h"
#include "shell/forms/SpinBoxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

TBarcodeFields AddBarcodeFields(QWidget *Page, QGridLayout *Grid)
{
    TBarcodeFields F;
    F.edtBarcode = new QLineEdit(QStringLiteral("12345678901234567890"), Page);
    F.edtBarcode->setObjectName(QStringLiteral("edtBarcode"));
    // Longer input, pasted text included, is cut at 4096 characters.
    F.edtBarcode->setMaxLength(4096);
    AddLabelled(Page, Grid, 0, 0, N_NOOP("Данные штрихкода:"), F.edtBarcode);
    F.cbBarcodeType = new QComboBox(Page);
    F.cbBarcodeType->setObjectName(QStringLiteral("cbBarcodeType"));
    AddLabelled(Page, Grid, 1, 0, N_NOOP("Тип штрихкода:"), F.cbBarcodeType);
    // The width is not bounded by the page: the register says what it takes.
    F.seBarWidth = NewSpinBox(Page, "seBarWidth", 0, 1000000, 2);
    AddLabelled(Page, Grid, 2, 0, N_NOOP("Ширина штриха, точек:"), F.seBarWidth);
    F.seLineNumber = NewSpinBox(Page, "seLineNumber", 0, 1199, 100);
    AddLabelled(Page, Grid, 3, 0, N_NOOP("Высота штрихкода, точек:"), F.seLineNumber);
    return F;
}
