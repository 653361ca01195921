/*
 * Asks the user for a computer name in a modal dialog. BrowseComputer creates the dialog with the
 * caller's current name, runs it and writes the name back only when it was accepted. While the
 * dialog is open, each edit passes through updateOkButton, so OK is available only for a name that
 * is not blank.
 */
#include "shell/forms/CompName.h"

#include "common/widgets/MessageBoxes.h"
#include "shell/core/LangUtils.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TBrowseComputerDialog::TBrowseComputerDialog(QWidget *parent, const QString &ComputerName,
                                             const QString &Caption)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BrowseComputerDialog"));
    setWindowTitle(GetRes("Выбор компьютера"));
    setModal(true);

    lblCaption = new QLabel(Caption, this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setWordWrap(true);
    edtComputerName = new QLineEdit(ComputerName, this);
    edtComputerName->setObjectName(QStringLiteral("edtComputerName"));
    lblCaption->setBuddy(edtComputerName);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addWidget(edtComputerName);
    layout->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edtComputerName, &QLineEdit::textChanged, this, &TBrowseComputerDialog::updateOkButton);
    // The initial text was set before the signal was connected, so the state of OK has to be
    // worked out once by hand.
    updateOkButton();
    edtComputerName->selectAll();
    resize(360, sizeHint().height());
}

// The OK check and the returned result both use this trimmed text, so a name of blanks alone
// counts as empty.
QString TBrowseComputerDialog::ComputerName() const { return edtComputerName->text().trimmed(); }

void TBrowseComputerDialog::updateOkButton()
{
    // No computer chosen is not an answer: OK waits for a name.
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!ComputerName().isEmpty());
}

void TBrowseComputerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen and kept wholly on it.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // With no screen to measure, the dialog stays where Qt put it.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    // QRect::right() is the last pixel inside, hence the + 1: on an area from 0 to 1919 a frame
    // 400 wide may start at 1520 at most. For a frame wider than the area, qMax keeps the upper
    // bound from falling below the lower one, and the left edge stays visible.
    frame.moveLeft(qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() - frame.height() + 1)));
    move(frame.topLeft());
}

bool BrowseComputer(QWidget *ParentWindow, QString &ComputerName, const QString &Caption,
                    int HelpContext)
{
    Q_UNUSED(HelpContext);
    TBrowseComputerDialog dialog(ParentWindow, ComputerName, Caption);
    // On cancel the caller's ComputerName is left unchanged.
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    ComputerName = dialog.ComputerName();
    return true;
}
