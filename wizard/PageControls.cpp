#include "wizard/PageControls.h"

#include "shell/widgets/FileDialogs.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace morwen {

void SetDigitsOnly(QLineEdit *AEdit)
{
    AEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), AEdit));
}

void SetButtonFaceWhenDisabled(QLineEdit *AEdit)
{
    QPalette pal = AEdit->palette();
    pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Active, QPalette::Button));
    AEdit->setPalette(pal);
}

QString AskTextFileName(QWidget *AParent, const QString &AProposed)
{
    return AskSaveFileName(AParent, {QStringLiteral("*.txt (*.txt)"), QStringLiteral("*.* (*)")}, QStringLiteral("txt"),
                           AProposed);
}

} // namespace morwen
