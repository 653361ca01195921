/*
 * Asks for the name of a text file to open or save, with the same two filters in both dialogs.
 */
#include "pages/printing/TextFileDialogs.h"

#include "common/widgets/FileDialogs.h"
#include "shell/core/LangUtils.h"

namespace {

QStringList TextFilters() { return {GetRes("Текстовые файлы (*.txt)"), GetRes("Все файлы (*.*)")}; }

} // namespace

QString AskOpenTextFile(QWidget *Parent) { return AskOpenFileName(Parent, TextFilters()); }

QString AskSaveTextFile(QWidget *Parent) { return AskSaveFileName(Parent, TextFilters(), QStringLiteral("txt")); }
