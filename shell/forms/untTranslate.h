#pragma once
// Translates the texts of a form and everything on it through the catalogue of the stored
// language: labels, buttons, check boxes, group boxes, tab texts, combo items, window titles,
// tool tips, menu actions and the default texts of edits. An edit's text that the user typed or
// that the stored settings restored is left alone.

#include <QString>

class QLineEdit;
class QWidget;

void TranslateComponent(QWidget *Component);

// Whether Text is the default text Edit's form gave it, in any language the program speaks
// (known once its form was translated): a default stored by a run in another language.
bool IsDefaultText(const QLineEdit *Edit, const QString &Text);
// Puts Edit back to its default text in the language in use, as its form left it.
void ShowDefaultText(QLineEdit *Edit);
