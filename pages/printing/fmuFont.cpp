/*
 * Reads font metrics, prints a sample, and loads, hashes or resets the user font. The handlers set
 * properties on the driver object, call a method and read results back from the same object, so
 * that order matters. QueryFont serves both the single and the all-fonts report, and both load
 * buttons end in LoadFont with different file names. Text results share one memo, where a new one
 * replaces the old.
 */
#include "pages/printing/fmuFont.h"

#include "common/widgets/FileDialogs.h"
#include "pages/printing/core/CodePageTables.h"
#include "pages/printing/core/FontReports.h"
#include "pages/service/ServicePageParts.h"
#include "shell/core/LangUtils.h"
#include "shell/core/LongLoop.h"
#include "shell/core/untDriver.h"
#include "shell/forms/ReportMemo.h"
#include "shell/forms/SpinBoxes.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString AskFontFileName(QWidget *Parent)
{
    return AskOpenFileName(Parent, {GetRes("Файлы шрифтов (*.spf)"), GetRes("Все файлы (*.*)")});
}

// Font n's metrics from the register; nullopt when it refuses.
std::optional<TFontMetrics> QueryFont(TDriver &Drv, int Font)
{
    // The font number must be set before the request. The metrics then arrive in the driver's
    // properties and are copied out at once, before the next query can overwrite them.
    Drv.FontType = Font;
    if (Drv.GetFontMetrics() != 0)
        return std::nullopt;
    return TFontMetrics{Drv.PrintWidth, Drv.CharWidth, Drv.CharHeight, Drv.FontCount};
}

} // namespace

TfmFont::TfmFont(QWidget *AOwner) : TPage(AOwner), OpenDialog(AskFontFileName)
{
    setObjectName(QStringLiteral("fmFont"));
    setWindowTitle(N_("Шрифты"));

    auto *lblFont = new QLabel(N_("Номер шрифта:"), this);
    seFontType = NewSpin(this, "seFontType", 1);
    lblFont->setBuddy(seFontType);
    auto *lblNote = new QLabel(N_("* Пользовательский шрифт имеет номер 9"), this);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(lblFont);
    fontRow->addWidget(seFontType);
    fontRow->addWidget(lblNote);
    fontRow->addStretch(1);

    Memo = CreateReportMemo(this);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *buttons = new QVBoxLayout;
    // Creates a button, stores it in the given member and appends it to the column, so the order
    // of the calls below is the order on screen.
    auto add = [&](QPushButton *&btn, const char *name, const char *caption, const char *hint,
                   void (TfmFont::*handler)()) {
        btn = NewRequestButton(this, name, caption, hint, handler);
        buttons->addWidget(btn);
    };
    add(btnGetFontMetrics, "btnGetFontMetrics", N_NOOP("Параметры шрифта"), "GetFontMetrics", &TfmFont::btnGetFontMetricsClick);
    add(btnGetAllFonts, "btnGetAllFonts", N_NOOP("Параметры шрифтов"), "GetFontMetrics", &TfmFont::btnGetAllFontsClick);
    add(btnPrintFont, "btnPrintFont", N_NOOP("Пробная печать"), "PrintStringWithFont", &TfmFont::btnPrintFontClick);
    add(btnLoadFont, "btnLoadFont", N_NOOP("Загрузить шрифт...*"), "LoadFont", &TfmFont::btnLoadFontClick);
    add(btnLoadSmallFont, "btnLoadSmallFont", N_NOOP("Загрузить мелкий шрифт"), "LoadFont", &TfmFont::btnLoadSmallFontClick);
    add(btnReadFontHash, "btnReadFontHash", N_NOOP("Прочитать хэш шрифта"), "ReadFontHash", &TfmFont::btnReadFontHashClick);
    add(btnResetFont, "btnResetFont", N_NOOP("Сбросить шрифт"), "ResetFont", &TfmFont::btnResetFontClick);
    buttons->addStretch(1);

    auto *body = new QHBoxLayout;
    body->addWidget(Memo, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fontRow);
    layout->addLayout(body, 1);
}

QString TfmFont::GetSmallFontFileName()
{
    return SmallFontFile(QCoreApplication::applicationDirPath());
}

void TfmFont::btnGetFontMetricsClick()
{
    // Cleared before the request, so a refusal leaves an empty memo and not the metrics of another
    // font.
    Memo->clear();
    if (const auto metrics = QueryFont(Driver(), seFontType->value()))
        ShowReport(Memo, FontMetricsLines(*metrics), TReportCaret::Report);
}

void TfmFont::btnGetAllFontsClick()
{
    // Held until the handler returns, so it spans the clearing, the queries and the new report.
    const TMemoUpdateLock hold(Memo);
    Memo->clear();
    TDriver &Drv = Driver();
    // The report gets a callback in place of the driver and sees a refused font as nullopt, not as
    // an exception.
    ShowReport(Memo, AllFontsLines([&Drv](int Font) { return QueryFont(Drv, Font); }), TReportCaret::Start);
}

void TfmFont::btnPrintFontClick()
{
    TDriver &Drv = Driver();
    Drv.FontType = seFontType->value();
    // With font 9 and Russian texts the heading reads "Шрифт 9".
    Drv.StringForPrinting = QStringLiteral("%1 %2").arg(GetRes("Шрифт")).arg(int(Drv.FontType));
    Drv.Check(Drv.PrintStringWithFont());
    // The rows go to the printer with their real codes, controls included.
    for (int row = 0; row < 16; ++row) {
        // Each of the 16 rows is a print command of its own; an error raised by Check ends the
        // table at that row.
        Drv.StringForPrinting = CharacterTableRow(row, false);
        Drv.Check(Drv.PrintStringWithFont());
    }
    // Feeds 15 lines once the table is complete.
    Drv.StringQuantity = 15;
    Drv.Check(Drv.FeedDocument());
}

void TfmFont::btnLoadFontClick()
{
    // An empty name leaves both the register and the memo untouched.
    const QString name = OpenDialog(this);
    if (!name.isEmpty())
        LoadFont(name);
}

void TfmFont::btnLoadSmallFontClick() { LoadFont(GetSmallFontFileName()); }

void TfmFont::LoadFont(const QString &FileName)
{
    Memo->setPlainText(GetRes("Загрузка шрифта..."));
    {
        // Lets the text be seen; the main window waits for this before it closes.
        const TLongLoop loop;
        // The inner block ends the life of loop before the load starts, so it covers just this one
        // round of events.
        TLongLoop::ProcessMessages();
    }
    try {
        TDriver &Drv = Driver();
        Drv.FileName = FileName;
        Drv.Check(Drv.LoadFont());
        Memo->setPlainText(GetRes("Шрифт загружен"));
    } catch (...) {
        // Replaces the progress text, which would otherwise stay as if loading went on, and then
        // passes the same exception to the caller.
        Memo->setPlainText(GetRes("Ошибка загрузки шрифта"));
        throw;
    }
}

void TfmFont::btnReadFontHashClick()
{
    // Cleared first, so a failed request leaves no earlier hash on view.
    Memo->clear();
    TDriver &Drv = Driver();
    Drv.Check(Drv.ReadFontHash());
    Memo->setPlainText(Drv.FontHashHex);
}

void TfmFont::btnResetFontClick()
{
    TDriver &Drv = Driver();
    Drv.Check(Drv.ResetFont());
}
