/*
 * Tries to create the driver object on each show and lets the operator go on only if its version
 * reaches the minimum. A missing driver and an old one each put their reason into the red label,
 * while a suitable one leaves just the instructions. Later pages work through the same Driver(),
 * so this check has to come first.
 */
#include "wizard/fmuConnectDevice.h"

#include "wizard/core/untDriver.h"
#include "wizard/core/untUtils.h"
#include "wizard/fmuSelectPortType.h"
#include "wizard/WizardFonts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morwen {

namespace {

// Both the comparison and the message text take the minimum from here, so a change reaches the two
// together.
constexpr int kMajor = 4, kMinor = 13, kRelease = 0, kBuild = 594;

} // namespace

QString RequiredDriverVersionText()
{
    // arg() fills the lowest marker still left, so the four calls must follow the order of the
    // version parts.
    return QStringLiteral("%1.%2.%3.%4").arg(kMajor).arg(kMinor).arg(kRelease).arg(kBuild);
}

TfmConnectDevice::TfmConnectDevice(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmConnectDevice"));
    setWindowTitle(QStringLiteral("Подключите устройство"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    QFont bold = lblInfo->font();
    bold.setBold(true);
    lblInfo->setFont(bold);
    QPalette pal = lblInfo->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    lblInfo->setPalette(pal);
    lblInfo->hide();
    layout->addWidget(lblInfo);

    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(BoldArial(16));
    lbl1->setText(QStringLiteral("1. Подключите устройство к  ПК\r\n2. Включите устройство, дождитесь звукового сигнала\r\n"
                                 "3. Нажмите \"Далее\""));
    layout->addWidget(lbl1);
    layout->addStretch(1);
}

void TfmConnectDevice::FormShow()
{
    lblInfo->hide();
    TController &c = Controller();
    try {
        // Only KestrelError is taken to mean a missing driver; other exceptions pass to the
        // caller.
        CreateDriver();
    } catch (const KestrelError &) {
        lblInfo->setText(QStringLiteral("Внимание! Не установлен Kestrel\r\nДля корректной работы установите драйвер версии не ниже ")
                         + RequiredDriverVersionText() + QStringLiteral(" и перезапустите приложение"));
        c.EnableNext(false);
        // Without a driver the settings are switched off as well; with an old one only Next is.
        c.EnableSettings(false);
        lblInfo->show();
        return;
    }
    TKestrel &drv = Driver();
    const int major = drv.DriverMajorVersion, minor = drv.DriverMinorVersion;
    const int release = drv.DriverRelease, build = drv.DriverBuild;
    if (CompareVersion(quint32(major), quint32(minor), quint32(release), quint32(build), kMajor, kMinor, kRelease, kBuild) < 0) {
        lblInfo->setText(QStringLiteral("Внимание! Установленная версия Kestrel меньше минимальной\r\nДля корректной работы необходима версия не ниже ")
                         + RequiredDriverVersionText());
        lblInfo->show();
        c.EnableNext(false);
    } else {
        lblInfo->hide();
        c.EnableNext(true);
    }
}

void TfmConnectDevice::Next() { Controller().NextPageClass = PageClass<TfmSelectPortType>(); }

} // namespace morwen
