#pragma once
// Translates the texts of a form and everything on it through the catalogue of the stored
// language: labels, buttons, check boxes, group boxes, tab texts, combo items, window titles,
// tool tips, menu actions and the default texts of edits. An edit's text that the user typed or
// that the stored settings restored is left alone.

class QWidget;

void TranslateComponent(QWidget *Component);
