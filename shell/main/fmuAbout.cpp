/*
 * Builds a modal box entirely in its constructor: the controls are created with their source
 * texts, laid out, translated and only then sized. The picture is painted at run time, so no image
 * file is needed. Qt's parent ownership frees the controls and layouts with the dialog.
 */
#include "shell/main/fmuAbout.h"

#include "common/VersionInfo.h"
#include "shell/core/LangUtils.h"
#include "shell/forms/untTranslate.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPixmap AboutPicture()
{
    QPixmap pixmap(64, 64);
    // A new pixmap has undefined content, so it is cleared before painting; the corners outside
    // the rounded square stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 124, 176));
    p.setPen(Qt::NoPen);
    // Two pixels are taken off each side, which leaves a 60 by 60 square in the 64 by 64 pixmap.
    p.drawRoundedRect(pixmap.rect().adjusted(2, 2, -2, -2), 10, 10);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(36);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("K"));
    return pixmap;
}

} // namespace

TfmAbout::TfmAbout(QWidget *AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(N_("О программе"));
    setModal(true);

    lblName = new QLabel(QStringLiteral("Kestrel"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont nameFont = lblName->font();
    nameFont.setBold(true);
    nameFont.setPointSize(nameFont.pointSize() + 4);
    lblName->setFont(nameFont);
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(AboutPicture());

    auto *lblDriverCaption = new QLabel(N_("Версия драйвера:"), this);
    lblDriverCaption->setObjectName(QStringLiteral("lblDriverCaption"));
    lblDriverVersion = new QLabel(GetModuleVersion(), this);
    lblDriverVersion->setObjectName(QStringLiteral("lblDriverVersion"));
    auto *lblTestCaption = new QLabel(N_("Версия теста драйвера:"), this);
    lblTestCaption->setObjectName(QStringLiteral("lblTestCaption"));
    lblTestVersion = new QLabel(GetModuleVersion(), this);
    lblTestVersion->setObjectName(QStringLiteral("lblTestVersion"));
    lblWebSite = new QLabel(N_("Web-сайт: "), this);
    lblWebSite->setObjectName(QStringLiteral("lblWebSite"));
    lblURL = new QLabel(this);
    lblURL->setObjectName(QStringLiteral("lblURL"));
    const QString url = QString::fromLatin1(AboutWebAddress);
    // Both %1 marks are filled by the one arg call. Escaping keeps a character such as & or a
    // quote from breaking the markup; the handler below captures the unescaped address by value,
    // since it runs after the constructor has returned.
    lblURL->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()));
    lblURL->setTextFormat(Qt::RichText);
    // Makes the link clickable by mouse and keyboard. The label does not open links itself by
    // default, so it emits linkActivated instead.
    lblURL->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // A fixed address: opened in the default browser, never a link taken from elsewhere.
    connect(lblURL, &QLabel::linkActivated, this, [url] { QDesktopServices::openUrl(QUrl(url)); });

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout;
    grid->addWidget(lblDriverCaption, 0, 0);
    grid->addWidget(lblDriverVersion, 0, 1);
    grid->addWidget(lblTestCaption, 1, 0);
    grid->addWidget(lblTestVersion, 1, 1);
    grid->addWidget(lblWebSite, 2, 0);
    grid->addWidget(lblURL, 2, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(imgLogo);
    top->addWidget(lblName, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Must come before the height is fixed, because translated texts can change the size hint.
    TranslateComponent(this);
    setFixedHeight(sizeHint().height());
    // Centred on the screen rather than on the owner.
    if (QWidget *screenWindow = window(); screenWindow && screenWindow->screen())
        move(screenWindow->screen()->availableGeometry().center() - rect().center());
}
